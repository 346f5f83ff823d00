// The four figure tiles over the plan.
import { formatBytes, formatCount } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import type { TickFigures } from './presetsModel';

export function PresetsFigures({ totalBytes, figures, planning }: { totalBytes: number; figures: TickFigures; planning: boolean }) {
  const { t } = useI18n();
  const value = (text: string) => (planning ? t('presets.scanning') : text);
  const tiles: [string, string, string][] = [
    ['total', t('recommendation.safe'), value(formatBytes(totalBytes))],
    ['selected', t('results.selectedMetric'), value(formatBytes(figures.tickedSize))],
    ['items', t('presets.itemsMetric'), value(`${formatCount(figures.tickedCount)} / ${formatCount(figures.count)}`)],
    ['protected', t('presets.protectedRiskyMetric'), value(`${formatCount(figures.protectedCount)} / ${formatCount(figures.riskyCount)}`)],
  ];
  return (
    <div className="grid grid-cols-4 gap-3">
      {tiles.map(([id, label, text]) => (
        <div key={id} className="card px-4 py-3.5" data-figure={id}>
          <div className="text-footnote text-ink-3">{label}</div>
          <div className="num mt-1 text-heading-sm font-semibold tracking-[-0.01em]" data-value>
            {text}
          </div>
        </div>
      ))}
    </div>
  );
}
