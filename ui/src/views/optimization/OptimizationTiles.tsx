// The three tiles: the score in its colour band, the summary, the number of suggestions.
import { useI18n } from '@/i18n/I18nProvider';
import { scoreColor, type SystemOptimizationReport } from './optimizationModel';

export function OptimizationTiles({
  report,
  waiting,
  loading,
}: {
  report: SystemOptimizationReport | null;
  waiting: boolean;
  loading: boolean;
}) {
  const { t } = useI18n();
  const score = report?.score ?? 100;
  return (
    <div className="grid gap-3" style={{ gridTemplateColumns: '220px minmax(0, 1fr) 180px' }}>
      <div className="card p-4">
        <div className="text-small text-ink-2">{t('system.score')}</div>
        <div className="num mt-1 text-display font-[740]" style={{ color: waiting ? undefined : scoreColor(score) }} data-testid="optimization-score">
          {waiting ? '--' : score}
          <span className="ml-1 text-callout font-medium text-ink-2">/100</span>
        </div>
      </div>
      <div className="card min-w-0 p-4">
        <div className="text-small text-ink-2">{t('system.summary')}</div>
        <div className="mt-1 text-subhead font-semibold" data-testid="optimization-summary">
          {waiting ? t('system.summaryLoadingDeep') : (report?.summary ?? '')}
        </div>
        <div className="mt-1 text-small text-ink-2">{loading && report ? t('system.displayingWhileLoading') : t('system.source')}</div>
      </div>
      <div className="card p-4">
        <div className="text-small text-ink-2">{t('system.issueCount')}</div>
        <div className="num mt-1 text-display font-[740]" data-testid="optimization-issue-count">
          {waiting ? '--' : (report?.issueCount ?? 0)}
        </div>
      </div>
    </div>
  );
}
