// The uninstall dialog: the plan's candidates with their tags, the ticks, execution and
// the removed and failed items.
import * as DialogPrimitive from '@radix-ui/react-dialog';
import { formatBytes } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { CutText } from '@/components/CutText';
import { Button } from '@/components/ui/button';
import { Dialog, DialogContent } from '@/components/ui/dialog';
import { openSystemSettings } from '@/lib/commands';
import { confidenceLabel, hasPermissionFailure, kindChip, needsManualSelect, riskLabel, tickedBytes, type UninstallCandidate } from './appsModel';
import type { useUninstall } from './useUninstall';

type Label = { key: string } | { text: string };

export function UninstallDialog({ u, onClosedAfterUninstall }: { u: ReturnType<typeof useUninstall>; onClosedAfterUninstall(): void }) {
  const { t } = useI18n();
  const label = (l: Label) => ('key' in l ? t(l.key) : l.text);
  if (!u.target) return null;
  const candidates = u.candidates ?? [];
  const busy = u.planning || u.executing;
  const failures = u.result?.failedItems ?? [];
  const chip = (text: string) => (
    <span className="rounded-[6px] bg-[var(--surface-2,rgba(127,127,127,.12))] px-1.5 py-0.5 text-tiny text-ink-2">{text}</span>
  );
  const row = (c: UninstallCandidate) => {
    const ticked = u.ticks.includes(c.id);
    const tags = [
      label(riskLabel(c.risk)),
      label(confidenceLabel(c.confidence)),
      c.shared && t('apps.shared'),
      c.protected && t('apps.protected'),
      !c.defaultSelected && t('apps.notDefault'),
      c.requiresConfirmation && t('presets.needsReview'),
      needsManualSelect(c, ticked) && t('apps.manualSelect'),
      c.ruleId && t('apps.rule', { ruleId: c.ruleId }),
    ].filter((x): x is string => typeof x === 'string' && x !== '');
    return (
      <label
        key={c.id}
        className={`grid grid-cols-[22px_88px_1fr_82px] items-start gap-2 rounded-[10px] px-2 py-2 ${ticked ? 'bg-[color-mix(in_srgb,var(--safe)_10%,transparent)]' : ''} ${u.executing || c.protected ? 'cursor-not-allowed' : 'cursor-pointer'}`}
        data-candidate={c.id}
        data-ticked={ticked}
      >
        <input type="checkbox" checked={ticked} disabled={u.executing || c.protected} onChange={() => u.toggle(c)} />
        <CutText text={label(kindChip(c))} className="text-footnote font-semibold" data-testid="uninstall-kind" />
        <span className="min-w-0">
          <CutText text={c.path} className="block text-small" />
          <span className="mt-1 flex flex-wrap gap-1">{tags.map((tag, i) => <span key={i}>{chip(tag)}</span>)}</span>
          {c.reason && <span className="mt-1 block text-footnote text-ink-2">{c.reason}</span>}
          {c.protectedReason && <span className="mt-0.5 block text-footnote text-danger">{t('apps.protection', { reason: c.protectedReason })}</span>}
          {c.evidence.length > 0 && <span className="mt-0.5 block text-caption text-ink-3">{t('apps.evidence', { evidence: c.evidence.join('；') })}</span>}
        </span>
        <span className="num text-right text-small">{formatBytes(c.sizeBytes)}</span>
      </label>
    );
  };
  return (
    // A modal dialog: the focus stays inside, Escape and a click outside close it (the
    // hook refuses while planning or executing).
    <Dialog open onOpenChange={(open) => !open && u.close()}>
      <DialogContent
        className="flex max-h-[86vh] max-w-[620px] flex-col gap-3"
        closeLabel={t('apps.cancel')}
        data-testid="uninstall-dialog"
        data-planning={u.planning}
        data-executing={u.executing}
        data-result={u.result !== null}
        onCloseAutoFocus={(event) => {
          if (!u.result) return;
          event.preventDefault();
          onClosedAfterUninstall();
        }}
      >
        <div className="flex items-center gap-3">
          <div className="flex h-10 w-10 items-center justify-center rounded-[12px] bg-[color-mix(in_srgb,var(--risk-danger)_12%,transparent)] text-danger">
            <Icon name="warn" size={18} />
          </div>
          <div>
            <DialogPrimitive.Title className="m-0 text-title-sm font-[700]">{t('apps.uninstallTitle', { name: u.target.displayName })}</DialogPrimitive.Title>
            <DialogPrimitive.Description className="m-0 text-small text-ink-2">{t('apps.uninstallSubtitle')}</DialogPrimitive.Description>
          </div>
        </div>
        <div className="card-soft flex justify-between px-4 py-3 text-body" data-testid="uninstall-summary">
          <div>
            <div className="text-ink-3">{u.result ? t('apps.handled') : t('apps.willDelete')}</div>
            <div className="num font-semibold">
              {u.result
                ? t('common.items', { count: u.result.removedItems.length })
                : `${u.planning ? t('apps.generating') : u.ticks.length} / ${t('common.items', { count: candidates.length })}`}
            </div>
          </div>
          <div className="text-right">
            <div className="text-ink-3">{u.result ? t('apps.freeSpace') : t('apps.estimatedFree')}</div>
            <div className="num font-semibold">{formatBytes(u.result ? u.result.freedBytes : tickedBytes(candidates, u.ticks))}</div>
          </div>
        </div>
        {u.error && <div className="text-body text-danger" data-testid="uninstall-error">{u.error}</div>}
        {u.result && failures.length > 0 && (
          <div className="flex items-center gap-2 text-body text-danger" data-testid="uninstall-failures">
            {hasPermissionFailure(u.result) ? (
              <>
                {t('apps.failedPermission', { count: failures.length })}
                <Button variant="ghost" size="sm" onClick={() => void openSystemSettings('full-disk-access').catch(() => undefined)}>
                  {t('cleaning.openFullDiskAccess')}
                </Button>
              </>
            ) : (
              t('apps.failedGeneric', { count: failures.length })
            )}
          </div>
        )}
        <div className="scroll min-h-[160px] flex-1 overflow-auto" data-testid="uninstall-items">
          {u.planning ? (
            <div className="p-4 text-body text-ink-2">{t('apps.generatingPlan')}</div>
          ) : u.result ? (
            <>
              {u.result.removedItems.map((item) => (
                <div key={`r-${item.path}`} className="grid grid-cols-[88px_1fr_82px] gap-2 px-2 py-1.5 text-small" data-removed>
                  <CutText text={label(kindChip(item))} className="font-semibold" />
                  <CutText text={item.path} />
                  <span className="num text-right">{formatBytes(item.sizeBytes)}</span>
                </div>
              ))}
              {failures.map((f) => (
                <div key={`f-${f.item.path}`} className="px-2 py-1.5 text-small text-danger" data-failed>
                  <CutText text={f.item.path} className="block" />
                  <div>{f.error}</div>
                </div>
              ))}
            </>
          ) : u.candidates && candidates.length === 0 ? (
            <div className="p-4 text-body text-ink-2">{t('apps.noUninstallItems')}</div>
          ) : (
            candidates.map(row)
          )}
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" disabled={busy} onClick={u.close} data-testid="uninstall-close">
            {u.result ? t('apps.done') : t('apps.cancel')}
          </Button>
          {!u.result && (
            <Button variant="danger" disabled={busy || u.ticks.length === 0} onClick={() => void u.execute()} data-testid="uninstall-execute">
              <Icon name="trash" size={14} />
              {u.executing ? t('apps.uninstalling') : t('apps.executeSelected')}
            </Button>
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}
