// The screens before and after a scan run: start, permission needed, cancelled, failed.
import type { PermissionState } from '@/lib/types';
import { formatBytes, formatCount } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { LandingHeading } from '@/components/LandingHeading';
import type { CancelledSummary, ScanStatus } from './scanStatus';

export function ScanSetupScreen({
  status,
  error,
  permission,
  cancelled,
  onStart,
  onOpenSettings,
  onCheckAgain,
}: {
  status: ScanStatus;
  error: string | null;
  permission: PermissionState | null;
  cancelled: CancelledSummary | null;
  onStart(): void;
  onOpenSettings(): void;
  onCheckAgain(): void;
}) {
  const { t } = useI18n();
  const checking = status === 'checking-permission';
  const hints = permission?.blockedHints ?? [];
  const mainLabel = checking
    ? t('scanning.status.checkingPermission')
    : status === 'cancelled' || status === 'failed'
      ? t('scanning.retry')
      : t('scanning.setup.cta');

  return (
    <div className="scroll relative h-full" data-testid="view-scanning" data-status={status}>
      <div
        aria-hidden
        className="pointer-events-none absolute top-[70px] left-1/2 h-[360px] w-[360px] -translate-x-1/2 rounded-full opacity-60 blur-[40px]"
        style={{ background: 'radial-gradient(circle, color-mix(in srgb, var(--brand) 26%, transparent), transparent 70%)', animation: 'ai-think 3.2s ease-in-out infinite' }}
      />
      <div className="relative mx-auto flex max-w-[560px] flex-col items-center px-8 pt-[72px] pb-12 text-center">
        <div
          className="flex h-[88px] w-[88px] items-center justify-center rounded-[24px] text-white shadow-[0_18px_40px_-18px_var(--brand)]"
          style={{ background: 'linear-gradient(135deg, var(--brand), var(--brand-deep))' }}
        >
          <Icon name="folder" size={40} />
        </div>
        <LandingHeading className="m-0 mt-6 text-display-sm leading-tight font-[760] tracking-[-0.02em]">{t('scanning.setup.title')}</LandingHeading>
        <p className="m-0 mt-2 text-lead text-ink-2">{t('scanning.setup.body')}</p>

        <div className="card mt-6 flex w-full items-center gap-3 px-4 py-3.5 text-left">
          <span className="flex h-9 w-9 flex-none items-center justify-center rounded-[10px] bg-[var(--wash-brand)] text-brand-deep">
            <Icon name="scan" size={18} />
          </span>
          <div className="min-w-0 flex-1">
            <div className="text-callout font-semibold">{t('scanning.range.title')}</div>
            <div className="text-small text-ink-2">{t('scanning.range.body')}</div>
          </div>
          <span className="chip">{t('scanning.defaultRange')}</span>
        </div>

        {status === 'permission-required' && (
          <div
            className="mt-3 flex w-full items-start gap-3 rounded-[var(--radius-card)] border border-[color-mix(in_srgb,var(--state-warning)_30%,transparent)] bg-[color-mix(in_srgb,var(--careful)_12%,transparent)] px-4 py-3.5 text-left"
            data-testid="permission-card"
          >
            <Icon name="shield" size={18} color="var(--state-warning)" style={{ marginTop: 1 }} />
            <div className="min-w-0">
              <div className="text-callout font-semibold text-warning">{t('scanning.permission.title')}</div>
              <div className="mt-0.5 text-small text-ink-2">{t('scanning.permission.body')}</div>
              {hints.length > 0 && (
                <div className="mt-1 text-small text-ink-2" data-testid="blocked-hints">
                  {t('scanning.blockedHints', { hints: hints.map((h) => h.label).join('、') })}
                </div>
              )}
            </div>
          </div>
        )}

        {status === 'cancelled' && cancelled && (
          <div className="card mt-3 flex w-full items-start gap-3 px-4 py-3.5 text-left" data-testid="cancelled-card">
            <Icon name="info" size={18} color="var(--state-info)" style={{ marginTop: 1 }} />
            <div className="min-w-0">
              <div className="text-callout font-semibold">{t('scanning.cancelled.title')}</div>
              <div className="num mt-0.5 text-small text-ink-2">
                {t('scanning.cancelled.body', { files: formatCount(cancelled.filesScanned), size: formatBytes(cancelled.bytesFound) })}
              </div>
            </div>
          </div>
        )}

        {error && (
          <div
            className="mt-3 w-full rounded-[10px] border border-[color-mix(in_srgb,var(--risk-danger)_30%,transparent)] bg-[color-mix(in_srgb,var(--risk-danger)_8%,transparent)] px-4 py-2.5 text-left text-body break-all text-danger"
            data-testid="scan-error"
          >
            {error}
          </div>
        )}

        <div className="mt-6 flex flex-wrap items-center justify-center gap-2.5">
          <Button variant="primary" size="lg" className="!h-[42px] min-w-[148px]" disabled={checking} onClick={onStart} data-testid="scan-start">
            <Icon name="sparkle" size={15} />
            {mainLabel}
          </Button>
          {status === 'permission-required' && (
            <>
              <Button variant="outline" size="lg" className="!h-[42px]" onClick={onOpenSettings} data-testid="scan-open-settings">
                {t('scanning.openPermission')}
              </Button>
              <Button variant="ghost" size="lg" className="!h-[42px]" onClick={onCheckAgain} data-testid="scan-check-again">
                {t('scanning.refreshPermission')}
              </Button>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
