// The status card: an error, the result of the last execution, or its progress.
import type { CleanProgressEvent } from '@/lib/types';
import { formatBytes, formatPercent } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import type { DeepCleanResult } from './presetsModel';

export function PresetsStatusCard({
  error,
  result,
  progress,
}: {
  error: string;
  result: DeepCleanResult | null;
  progress: CleanProgressEvent | null;
}) {
  const { t } = useI18n();
  if (error) {
    return (
      <div className="card px-4 py-3 text-callout font-medium break-words text-danger" data-testid="presets-status" data-state="error">
        {error}
      </div>
    );
  }
  if (result) {
    return (
      <div className="card flex items-center gap-2 px-4 py-3 text-callout font-semibold text-brand-deep" data-testid="presets-status" data-state="result">
        {t('presets.result', { count: result.succeededCount, size: formatBytes(result.cleanedBytes) })}
        {result.failedCount > 0 && <span className="text-danger">{t('presets.resultFailed', { count: result.failedCount })}</span>}
      </div>
    );
  }
  const fraction = Math.min(1, Math.max(0, progress?.progress ?? 0));
  return (
    <div className="card flex flex-col gap-2 px-4 py-3" data-testid="presets-status" data-state="progress">
      <div className="flex items-center justify-between text-body">
        <span className="font-semibold text-ink">{progress ? progress.phase : t('presets.preparing')}</span>
        <span className="num font-semibold text-brand-deep">{formatPercent(fraction)}</span>
      </div>
      <div className="progress">
        <div className="progress-fill" style={{ width: `${fraction * 100}%` }} />
      </div>
      <div className="num truncate text-footnote text-ink-3">{progress ? (progress.currentPath ?? '') : t('presets.waitingStart')}</div>
    </div>
  );
}
