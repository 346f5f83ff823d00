// The cleaning view while the clean runs: the ring, the phase, the figures and the
// last skipped item.
import { formatBytes, formatCount, formatPercent } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { LandingHeading } from '@/components/LandingHeading';
import { isPermissionFailure, phaseKey, type CleanProgressView } from './cleanRequest';
import { Centered, openFullDiskAccess } from './CleaningFrame';

const RING_LENGTH = 427;

export function CleaningProgress({ state, itemCount, totalSize }: { state: CleanProgressView; itemCount: number; totalSize: number }) {
  const { t } = useI18n();
  const permission = isPermissionFailure(state.lastFailureReason);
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
          <span className="num mt-1 text-heading font-semibold text-ink" data-testid="cleaning-percent">
            {formatPercent(state.progress)}
          </span>
        </div>
      </div>
      <LandingHeading className="m-0 mt-6 text-heading-lg font-[740]">{t('cleaning.title')}</LandingHeading>
      <p className="m-0 mt-1 text-callout text-ink-2" data-testid="cleaning-phase">
        {phaseTextKey ? t(phaseTextKey) : state.phase}
      </p>
      <div className="card mt-6 w-[440px] max-w-full px-5 py-4 text-left">
        <div className="flex items-end justify-between gap-3">
          <div>
            <div className="text-footnote text-ink-3">{t('cleaning.freed')}</div>
            <div className="num text-heading-sm font-semibold" data-testid="cleaning-freed">
              {formatBytes(state.cleanedBytes)}
            </div>
          </div>
          <div className="text-right">
            <div className="text-footnote text-ink-3">{t('cleaning.target')}</div>
            <div className="num text-headline font-semibold text-ink-2">{formatBytes(totalSize)}</div>
          </div>
        </div>
        <div className="progress mt-3">
          <div className="progress-fill" style={{ width: `${state.progress * 100}%` }} />
        </div>
        <div className="num mt-2 flex justify-between text-footnote text-ink-3">
          <span>{t('common.items', { count: formatCount(itemCount) })}</span>
          {state.failedCount > 0 ? (
            <span className="text-danger" data-testid="cleaning-failed">
              {t('cleaning.failedCount', { count: formatCount(state.failedCount) })}
            </span>
          ) : (
            <span>{t('cleaning.moveToTrash')}</span>
          )}
        </div>
        <div className="num mt-2 truncate text-footnote text-ink-2" title={state.currentPath ?? undefined} data-testid="cleaning-path">
          {state.currentPath ?? ' '}
        </div>
        {state.lastFailureReason && (
          <div className="mt-3 flex items-start gap-2 rounded-[10px] border border-[color-mix(in_srgb,var(--state-warning)_30%,transparent)] bg-[color-mix(in_srgb,var(--careful)_12%,transparent)] px-3 py-2 text-small text-warning">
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
