// The "optimization" view: a deep assessment of the system, its score, summary and
// suggestions. Read-only: a suggestion leads to another view or a System Settings pane;
// no maintenance action is ever run from here.
import { useCallback, useState } from 'react';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { LoadingCard } from '@/components/LoadingCard';
import { Button } from '@/components/ui/button';
import { openSystemSettings } from '@/lib/commands';
import { errorMessageOr } from '@/lib/errors';
import { useMounted } from '@/lib/useMounted';
import { ViewHeader } from '@/components/ViewHeader';
import { fetchOptimizationReport, readCachedReport } from './optimizationCache';
import { sortBySeverity, type OptimizationSuggestion, type SystemOptimizationReport } from './optimizationModel';
import { OptimizationStart } from './OptimizationStart';
import { OptimizationTiles } from './OptimizationTiles';
import { SuggestionCard } from './SuggestionCard';

const LOADING_STEPS = [
  'system.loadingStep.disk',
  'system.loadingStep.permissions',
  'system.loadingStep.hidden',
  'system.loadingStep.developer',
  'system.loadingStep.suggestions',
];

export function OptimizationView({ onNavigate }: { onNavigate(target: string): void }) {
  const { t } = useI18n();
  const mounted = useMounted();
  const [report, setReport] = useState<SystemOptimizationReport | null>(readCachedReport);
  const [shown, setShown] = useState(() => readCachedReport() !== null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const [openingId, setOpeningId] = useState<string | null>(null);

  const evaluate = useCallback(
    async (force: boolean) => {
      setShown(true);
      setLoading(true);
      setError('');
      try {
        const next = await fetchOptimizationReport(force);
        if (mounted.current) setReport(next);
      } catch (err) {
        if (mounted.current) setError(errorMessageOr(err, t('system.planFailed')));
      } finally {
        if (mounted.current) setLoading(false);
      }
    },
    [mounted, t],
  );

  const act = useCallback(
    async (suggestion: OptimizationSuggestion) => {
      if (!suggestion.target) return;
      if (suggestion.actionKind === 'route') {
        onNavigate(suggestion.target);
        return;
      }
      if (suggestion.actionKind !== 'system-settings') return;
      setOpeningId(suggestion.id);
      try {
        await openSystemSettings(suggestion.target);
      } catch (err) {
        if (mounted.current) setError(errorMessageOr(err, t('system.openSettingsFailed')));
      } finally {
        if (mounted.current) setOpeningId(null);
      }
    },
    [mounted, onNavigate, t],
  );

  if (!shown) return <OptimizationStart onStart={() => void evaluate(false)} />;

  const waiting = loading && !report;
  const suggestions = sortBySeverity(report?.suggestions ?? []);

  return (
    <div className="scroll h-full" data-testid="view-optimization" data-screen="main" data-loading={loading}>
      <div className="mx-auto flex max-w-[1120px] flex-col gap-4 px-7 pt-5 pb-10">
        <ViewHeader title={t('system.title')} subtitle={t('system.subtitle')} screen={loading}>
          {loading && (
            <span className="rounded-full bg-[var(--wash-brand)] px-2.5 py-0.5 text-footnote font-semibold text-brand-deep">
              {t('system.deepEvaluating')}
            </span>
          )}
          <Button variant="ghost" size="sm" className="ml-auto" disabled={loading} onClick={() => void evaluate(true)} data-testid="optimization-deep">
            <Icon name="scan" size={13} />
            {loading ? t('system.deepEvaluating') : t('system.deepEvaluate')}
          </Button>
        </ViewHeader>
        <OptimizationTiles report={report} waiting={waiting} loading={loading} />
        {error && (
          <div className="card border border-danger/40 p-4 text-callout text-danger" role="alert" data-testid="optimization-error">
            {error}
          </div>
        )}
        {loading && (
          <LoadingCard title={t('system.deepLoadingTitle')} detail={t('system.loadingDeep')} icon="scan" steps={LOADING_STEPS.map((key) => t(key))} />
        )}
        {!waiting &&
          (suggestions.length === 0 ? (
            <div className="card p-6 text-center" data-testid="optimization-empty">
              <div className="text-headline font-semibold">{t('system.emptyTitle')}</div>
              <p className="m-0 mt-1 text-body text-ink-2">{t('system.emptyBody')}</p>
            </div>
          ) : (
            <div className="flex flex-col gap-3">
              {suggestions.map((suggestion) => (
                <SuggestionCard key={suggestion.id} suggestion={suggestion} opening={openingId === suggestion.id} onAction={(s) => void act(s)} />
              ))}
            </div>
          ))}
      </div>
    </div>
  );
}
