// The "cleaning" view: starts the clean of the handed-over items once, follows its
// progress and ends with a summary.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { cleanItems, openSystemSettings } from '@/lib/commands';
import { errorMessageOr } from '@/lib/errors';
import { onCleanProgress } from '@/lib/events';
import type { CleanProgressEvent } from '@/lib/types';
import { formatBytes, formatCount, formatDuration, formatPercent } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import {
  cleanKey,
  cleanOutcome,
  completeCleanRequest,
  followClean,
  isFinalProgress,
  isPermissionFailure,
  phaseKey,
  progressView,
  type CleanDeps,
  type CleanOutcome,
  type CleanProgressView,
} from './cleanRequest';

const SUMMARY_DELAY_MS = 350;
const RING_LENGTH = 427;

const NATIVE: CleanDeps = { send: cleanItems, listen: onCleanProgress };

export function CleaningView({
  itemIds,
  totalSize,
  onComplete,
  onDone,
}: {
  itemIds: string[];
  totalSize: number;
  onComplete(event: CleanProgressEvent): void;
  onDone(): void;
}) {
  const { t } = useI18n();
  const [state, setState] = useState<CleanProgressView>({
    progress: 0,
    phase: 'prepare',
    currentPath: null,
    cleanedBytes: 0,
    failedCount: 0,
    lastFailureReason: '',
  });
  const [finished, setFinished] = useState(false);
  const [durationMs, setDurationMs] = useState(0);
  const [error, setError] = useState('');
  const mountedAt = useRef(Date.now());
  const completed = useRef(false);
  const completeRef = useRef(onComplete);
  completeRef.current = onComplete;
  const key = cleanKey(itemIds);

  useEffect(() => {
    if (itemIds.length === 0) {
      setError(t('cleaning.noSelection'));
      return;
    }
    let live = true;
    let summaryTimer: number | undefined;
    const stopFollowing = followClean(itemIds, NATIVE, {
      onEvent(event, request) {
        const view = progressView(event);
        setState(view);
        if (!isFinalProgress(view) || completed.current) return;
        completed.current = true;
        completeCleanRequest(request);
        setDurationMs(Date.now() - mountedAt.current);
        completeRef.current(event);
        summaryTimer = window.setTimeout(() => live && setFinished(true), SUMMARY_DELAY_MS);
      },
      onStartFailed(err) {
        if (!completed.current) setError(errorMessageOr(err, t('cleaning.startFailed')));
      },
      onListenFailed() {
        setError(t('cleaning.listenFailed'));
      },
    });
    return () => {
      live = false;
      stopFollowing();
      window.clearTimeout(summaryTimer);
    };
    // The id list is followed through its key; `itemIds` and `t` are read as they are then.
  }, [key]);

  const permission = isPermissionFailure(state.lastFailureReason);
  const openFullDiskAccess = () => void openSystemSettings('full-disk-access').catch(() => undefined);

  if (error) {
    return (
      <Centered testId="cleaning-error">
        <div className="flex h-[88px] w-[88px] items-center justify-center rounded-full bg-[color-mix(in_srgb,var(--risk-danger)_14%,transparent)] text-danger">
          <Icon name="shield" size={38} />
        </div>
        <h1 className="m-0 mt-6 text-[24px] font-[740]">{t('cleaning.notStarted')}</h1>
        <p className="m-0 mt-2 text-[13px] text-ink-2" data-testid="cleaning-error-text">
          {error}
        </p>
        <Button variant="primary" size="lg" className="mt-6" onClick={onDone} data-testid="cleaning-back">
          {t('cleaning.backOverview')}
        </Button>
      </Centered>
    );
  }

  if (finished) {
    const outcome = cleanOutcome(state.failedCount, itemIds.length);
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
        <h1
          className="m-0 mt-6 text-[26px] font-[760] tracking-[-0.02em]"
          data-testid="cleaning-summary-title"
          data-outcome={outcome}
        >
          {title}
        </h1>
        <p className="m-0 mt-2 max-w-[460px] text-[13px] break-words text-ink-2" data-testid="cleaning-summary-body">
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
        <p className="m-0 mt-3 inline-flex items-center gap-1.5 text-[11.5px] text-ink-3">
          <Icon name="shield" size={12} />
          {t('cleaning.historyNote')}
        </p>
      </Centered>
    );
  }

  const phaseTextKey = phaseKey(state.phase);
  return (
    <Centered testId="cleaning-running">
      <div className="relative flex h-[160px] w-[160px] items-center justify-center">
        <span
          aria-hidden
          className="absolute inset-[18px] rounded-full"
          style={{ background: 'color-mix(in srgb, var(--brand) 16%, transparent)', animation: 'ai-think 2s ease-in-out infinite' }}
        />
        <svg width="160" height="160" viewBox="0 0 160 160" className="absolute inset-0 -rotate-90" aria-hidden>
          <defs>
            <linearGradient id="clean-ring" x1="0" y1="0" x2="1" y2="1">
              <stop offset="0%" stopColor="var(--brand)" />
              <stop offset="100%" stopColor="var(--brand-deep)" />
            </linearGradient>
          </defs>
          <circle cx="80" cy="80" r="68" fill="none" stroke="var(--progress-track)" strokeWidth="6" />
          <circle
            cx="80"
            cy="80"
            r="68"
            fill="none"
            stroke="url(#clean-ring)"
            strokeWidth="6"
            strokeLinecap="round"
            strokeDasharray={`${state.progress * RING_LENGTH} ${RING_LENGTH}`}
            style={{ transition: 'stroke-dasharray 0.3s ease' }}
          />
        </svg>
        <div className="relative flex flex-col items-center text-brand-deep">
          <Icon name="trash" size={24} />
          <span className="num mt-1 text-[22px] font-semibold text-ink" data-testid="cleaning-percent">
            {formatPercent(state.progress)}
          </span>
        </div>
      </div>
      <h1 className="m-0 mt-6 text-[24px] font-[740]">{t('cleaning.title')}</h1>
      <p className="m-0 mt-1 text-[13px] text-ink-2" data-testid="cleaning-phase">
        {phaseTextKey ? t(phaseTextKey) : state.phase}
      </p>
      <div className="card mt-6 w-[440px] max-w-full px-5 py-4 text-left">
        <div className="flex items-end justify-between gap-3">
          <div>
            <div className="text-[11.5px] text-ink-3">{t('cleaning.freed')}</div>
            <div className="num text-[20px] font-semibold" data-testid="cleaning-freed">
              {formatBytes(state.cleanedBytes)}
            </div>
          </div>
          <div className="text-right">
            <div className="text-[11.5px] text-ink-3">{t('cleaning.target')}</div>
            <div className="num text-[15px] font-semibold text-ink-2">{formatBytes(totalSize)}</div>
          </div>
        </div>
        <div className="progress mt-3">
          <div className="progress-fill" style={{ width: `${state.progress * 100}%` }} />
        </div>
        <div className="num mt-2 flex justify-between text-[11.5px] text-ink-3">
          <span>{t('common.items', { count: formatCount(itemIds.length) })}</span>
          {state.failedCount > 0 ? (
            <span className="text-danger" data-testid="cleaning-failed">
              {t('cleaning.failedCount', { count: formatCount(state.failedCount) })}
            </span>
          ) : (
            <span>{t('cleaning.moveToTrash')}</span>
          )}
        </div>
        <div className="num mt-2 truncate text-[11.5px] text-ink-2" title={state.currentPath ?? undefined} data-testid="cleaning-path">
          {state.currentPath ?? ' '}
        </div>
        {state.lastFailureReason && (
          <div className="mt-3 flex items-start gap-2 rounded-[10px] border border-[color-mix(in_srgb,var(--state-warning)_30%,transparent)] bg-[color-mix(in_srgb,var(--careful)_12%,transparent)] px-3 py-2 text-[12px] text-warning">
            <Icon name="warn" size={14} style={{ marginTop: 2 }} />
            <span className="min-w-0 flex-1 break-words" data-testid="cleaning-last-skipped">
              {t('cleaning.lastSkipped', { reason: state.lastFailureReason })}
            </span>
            {permission && (
              <Button variant="ghost" size="xs" onClick={openFullDiskAccess} data-testid="cleaning-open-fda">
                {t('cleaning.openFullDiskAccess')}
              </Button>
            )}
          </div>
        )}
      </div>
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

function Centered({ testId, children }: { testId: string; children: ReactNode }) {
  return (
    <div className="scroll h-full" data-testid="view-cleaning">
      <div className="flex min-h-full flex-col items-center justify-center px-8 py-10 text-center" data-testid={testId}>
        {children}
      </div>
    </div>
  );
}

function SummaryFigure({ label, value, testId }: { label: string; value: string; testId: string }) {
  return (
    <div>
      <div className="text-[11.5px] text-ink-3">{label}</div>
      <div className="num mt-0.5 text-[16px] font-semibold" data-testid={testId}>
        {value}
      </div>
    </div>
  );
}
