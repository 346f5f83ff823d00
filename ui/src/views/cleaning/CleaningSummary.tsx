// The cleaning view's end: how the clean went, the figures and the way back.
import { formatBytes, formatCount, formatDuration } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { LandingHeading } from '@/components/LandingHeading';
import { cleanOutcome, isPermissionFailure, type CleanOutcome, type CleanProgressView } from './cleanRequest';
import { Centered, openFullDiskAccess } from './CleaningFrame';

export interface CleaningSummaryProps {
  state: CleanProgressView;
  itemCount: number;
  totalSize: number;
  durationMs: number;
  onDone(): void;
}

export function CleaningSummary({ state, itemCount, totalSize, durationMs, onDone }: CleaningSummaryProps) {
  const { t } = useI18n();
  const permission = isPermissionFailure(state.lastFailureReason);
  const outcome = cleanOutcome(state.failedCount, itemCount);
  const ok = outcome === 'done';
  const reason = state.lastFailureReason ? t('cleaning.lastReason', { reason: state.lastFailureReason }) : '';
  const count = formatCount(state.failedCount);
  const body = ok
    ? t('cleaning.doneBody')
    : permission
      ? t('cleaning.permissionFailureBody', { count })
      : outcome === 'failed'
        ? t('cleaning.failedBody', { count, reason })
        : t('cleaning.partialFailureBody', { count, reason });
  const title = ok ? t('cleaning.done') : outcome === 'failed' ? t('cleaning.failed') : t('cleaning.partialDone');
  return (
    <Centered testId="cleaning-summary">
      <SummaryBadge outcome={outcome} />
      <LandingHeading className="m-0 mt-6 text-display-xs font-[760] tracking-[-0.02em]" data-testid="cleaning-summary-title" data-outcome={outcome}>
        {title}
      </LandingHeading>
      <p className="m-0 mt-2 max-w-[460px] text-callout break-words text-ink-2" data-testid="cleaning-summary-body">
        {body}
      </p>
      {permission && !ok && (
        <Button variant="ghost" size="sm" className="mt-2" onClick={openFullDiskAccess} data-testid="cleaning-open-fda">
          {t('cleaning.openFullDiskAccess')}
        </Button>
      )}
      <div className="card mt-6 grid w-[440px] max-w-full grid-cols-3 gap-3 px-5 py-4 text-left">
        <SummaryFigure label={t('cleaning.freed')} value={formatBytes(state.cleanedBytes)} testId="summary-freed" />
        <SummaryFigure label={t('cleaning.target')} value={formatBytes(totalSize)} testId="summary-target" />
        <SummaryFigure label={t('cleaning.duration')} value={formatDuration(durationMs)} testId="summary-duration" />
      </div>
      <Button variant="primary" size="lg" className="mt-6" onClick={onDone} data-testid="cleaning-back">
        {t('cleaning.backOverview')}
      </Button>
      <p className="m-0 mt-3 inline-flex items-center gap-1.5 text-footnote text-ink-3">
        <Icon name="shield" size={12} />
        {t('cleaning.historyNote')}
      </p>
    </Centered>
  );
}

const BADGE_BACKGROUND: Record<CleanOutcome, string> = {
  done: 'linear-gradient(135deg, var(--brand), var(--brand-deep))',
  partial: 'linear-gradient(135deg, #d6a84f, #b46a11)',
  failed: 'linear-gradient(135deg, var(--risk-danger), color-mix(in srgb, var(--risk-danger) 70%, #000))',
};

/** A drawn check mark when something was removed; a warning sign when nothing was. */
function SummaryBadge({ outcome }: { outcome: CleanOutcome }) {
  return (
    <div
      className="flex h-[110px] w-[110px] items-center justify-center rounded-full text-white shadow-[0_18px_40px_-18px_rgb(0_0_0/45%)]"
      style={{ background: BADGE_BACKGROUND[outcome] }}
      data-testid="cleaning-summary-badge"
    >
      {outcome === 'failed' ? (
        <Icon name="warn" size={46} />
      ) : (
        <svg width="52" height="52" viewBox="0 0 52 52" aria-hidden>
          <path
            d="M14 27 l8 8 l16 -18"
            fill="none"
            stroke="#fff"
            strokeWidth="5"
            strokeLinecap="round"
            strokeLinejoin="round"
            strokeDasharray="48"
            strokeDashoffset="48"
            style={{ animation: 'draw-check 0.6s ease 0.2s forwards' }}
          />
        </svg>
      )}
    </div>
  );
}

function SummaryFigure({ label, value, testId }: { label: string; value: string; testId: string }) {
  return (
    <div>
      <div className="text-footnote text-ink-3">{label}</div>
      <div className="num mt-0.5 text-title-sm font-semibold" data-testid={testId}>
        {value}
      </div>
    </div>
  );
}
