// The three headline figures of the results: found, selected and to review.
import { formatBytes, formatCount } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import type { ResultFigures } from './resultFigures';

export function ResultFigureTiles({ figures }: { figures: ResultFigures }) {
  const { t } = useI18n();
  const tiles = [
    {
      testId: 'figure-cleanable',
      color: 'var(--state-info)',
      label: t('results.cleanableFound'),
      value: figures.cleanableTotal,
      detail: t('results.discoveryDetail', { count: formatCount(figures.candidateCount) }),
    },
    {
      testId: 'figure-selected',
      color: 'var(--brand-deep)',
      label: t('results.selectedMetric'),
      value: figures.selectedSize,
      detail: t('results.selectedDetail', { count: formatCount(figures.selectedCount) }),
    },
    { testId: 'figure-review', color: 'var(--tone-review)', label: t('results.reviewCandidates'), value: figures.reviewSize, detail: t('results.reviewDetail') },
  ];
  return (
    <div className="grid grid-cols-3 gap-3">
      {tiles.map((tile) => (
        <FigureTile key={tile.testId} {...tile} value={formatBytes(tile.value)} />
      ))}
    </div>
  );
}

function FigureTile({ testId, color, label, value, detail }: { testId: string; color: string; label: string; value: string; detail: string }) {
  return (
    <div className="card relative overflow-hidden px-4 py-3.5" data-testid={testId}>
      <span className="absolute inset-y-3 left-0 w-[3px] rounded-r-full" style={{ background: color }} />
      <div className="text-small text-ink-2">{label}</div>
      <div className="num mt-0.5 text-heading leading-tight font-semibold" data-value>
        {value}
      </div>
      <div className="num mt-0.5 text-footnote text-ink-3">{detail}</div>
    </div>
  );
}
