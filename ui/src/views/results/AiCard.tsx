// The AI suggestion card of the results view.
import type { ReactNode } from 'react';
import { formatBytes, formatCount } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { BrandLogo } from '@/components/BrandLogo';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import type { AiCardStatus } from './aiCard';
import type { MergedFigures, ResultFigures } from './resultFigures';

export function aiBadgeKey(status: AiCardStatus): string {
  if (status.kind === 'ready') return 'results.aiBadge.ready';
  if (status.kind === 'thinking') return 'results.aiBadge.thinking';
  return 'results.aiBadge.local';
}

export function AiCard({
  status,
  figures,
  merged,
  feedback,
  onSelectSafe,
  onApply,
  onOpenDiff,
  onSelectAll,
}: {
  status: AiCardStatus;
  figures: ResultFigures;
  merged: MergedFigures;
  feedback: ReactNode;
  onSelectSafe(): void;
  onApply(): void;
  onOpenDiff(): void;
  onSelectAll(): void;
}) {
  const { t } = useI18n();
  const ready = status.kind === 'ready';
  const thinking = status.kind === 'thinking';
  const title = ready ? t('results.aiTitle.ready') : thinking ? t('results.aiTitle.thinking') : t('results.aiTitle.local');

  let main: ReactNode;
  if (ready) {
    const values = {
      count: formatCount(merged.mergedIds.length),
      size: formatBytes(merged.mergedSize),
      extraCount: formatCount(merged.extraIds.length),
      extraSize: formatBytes(merged.extraSize),
    };
    main = (
      <>
        <div>{t('results.aiMergedSummary', values)}</div>
        <div className="text-ink-2">
          {t('results.aiSelectionSummary', { ...values, selectedSize: formatBytes(figures.selectedSize), ruleSize: formatBytes(figures.safeSize) })}
        </div>
      </>
    );
  } else if (thinking) {
    main = status.message;
  } else {
    main = t('results.aiLocalSuggestion', {
      safeSize: formatBytes(figures.safeSize),
      staleCount: formatCount(figures.staleCount),
      totalSize: formatBytes(figures.allSize),
    });
  }

  let note: string | null = null;
  if (ready && status.result.requiresUserReview) note = t('results.aiReviewNote');
  if (status.kind === 'unconfigured' || status.kind === 'fallback' || status.kind === 'error') note = status.message;

  const progress =
    thinking && typeof status.totalBatches === 'number' && status.totalBatches !== 0
      ? t('results.aiProgress', { completed: status.completedBatches ?? 0, total: status.totalBatches })
      : null;

  let applyLabel: string;
  let applyDisabled: boolean;
  if (ready) {
    applyLabel = t('results.selectAi', { size: formatBytes(merged.selectionSize) });
    applyDisabled = merged.mergedIds.length === 0;
  } else if (thinking) {
    applyLabel = t('results.recommendGenerating');
    applyDisabled = true;
  } else {
    applyLabel = t('results.recommendDefault', { size: formatBytes(figures.defaultSize) });
    applyDisabled = figures.defaultSize === 0;
  }

  return (
    <section
      className="relative overflow-hidden rounded-[var(--radius-card)] border border-[color-mix(in_srgb,var(--brand)_22%,transparent)] px-5 py-4"
      style={{
        background:
          'linear-gradient(135deg, color-mix(in srgb, var(--brand) 12%, var(--surface-card)), var(--surface-card) 55%, color-mix(in srgb, var(--brand) 6%, var(--surface-card)))',
      }}
      data-testid="ai-card"
      data-status={status.kind}
    >
      <div className="flex items-start gap-3">
        <BrandLogo size={26} animated />
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2">
            <h3 className="m-0 text-subhead font-semibold" data-testid="ai-title">
              {title}
            </h3>
            {progress && (
              <span className="chip num" data-testid="ai-progress">
                {progress}
              </span>
            )}
          </div>
          <div className="num mt-1 text-callout leading-relaxed break-words text-ink" data-testid="ai-main">
            {main}
          </div>
          {note && (
            <div className="mt-1 text-small break-words text-ink-3" data-testid="ai-note">
              {note}
            </div>
          )}
        </div>
      </div>
      <div className="mt-3.5 flex flex-wrap items-center gap-2">
        <Button variant="secondary" size="sm" disabled={figures.safeSize === 0} onClick={onSelectSafe} data-testid="ai-select-safe">
          <Icon name="shield" size={13} />
          {t('results.selectSafe', { size: formatBytes(figures.safeSize) })}
        </Button>
        <Button variant="primary" size="sm" disabled={applyDisabled} onClick={onApply} data-testid="ai-apply">
          <Icon name="sparkle" size={13} />
          {applyLabel}
        </Button>
        <Button variant="secondary" size="sm" disabled={!ready} onClick={onOpenDiff} data-testid="ai-diff">
          <Icon name="doc" size={13} />
          {t('results.aiDiff.open')}
        </Button>
        <Button variant="secondary" size="sm" disabled={figures.cleanableTotal === 0} onClick={onSelectAll} data-testid="ai-select-all">
          <Icon name="check" size={13} />
          {t('results.selectAll')}
        </Button>
      </div>
      {ready && <div className="mt-3 border-t border-hairline pt-3">{feedback}</div>}
    </section>
  );
}
