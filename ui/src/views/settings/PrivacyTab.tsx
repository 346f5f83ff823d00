// Privacy & Permissions: the Full Disk Access verdict with its diagnostics, opening the
// system pane, and checking again.
import { useState } from 'react';
import { checkPermissions, openSystemSettings } from '@/lib/commands';
import type { PermissionProbe, PermissionState } from '@/lib/types';
import { errorText } from '@/lib/errors';
import { useMounted } from '@/lib/useMounted';
import { formatLocalDateTime } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Alert } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { cn } from '@/components/ui/cn';
import { fullDiskVerdictKey, joinHintLabels, probeTone, type ProbeTone } from './privacyText';
import { ControlGroup, SettingsRow } from './SettingsRow';

const TONE_CLASS: Record<ProbeTone, string> = {
  readable: 'text-safe-ink',
  denied: 'text-danger',
  other: 'text-ink-3',
};

export function PrivacyTab({
  permissions,
  onPermissionsChange,
}: {
  permissions: PermissionState;
  onPermissionsChange(next: PermissionState): void;
}) {
  const { t, locale } = useI18n();
  const [checking, setChecking] = useState(false);
  const [openFailure, setOpenFailure] = useState('');
  const mounted = useMounted();

  const recheck = async () => {
    setChecking(true);
    try {
      const next = await checkPermissions();
      // The root keeps the answer even when this tab has gone.
      onPermissionsChange(next);
    } catch {
      // A failed check is not shown; the last state stays.
    } finally {
      if (mounted.current) setChecking(false);
    }
  };

  const openPane = async () => {
    setOpenFailure('');
    try {
      await openSystemSettings('full-disk-access');
    } catch (err) {
      if (mounted.current) setOpenFailure(errorText(err, t('system.openSettingsFailed')));
    }
  };

  const granted = permissions.fullDiskAccess === 'granted';
  const hints = joinHintLabels(permissions.blockedHints, locale);
  const probes = permissions.probes ?? [];
  const subtitle = (
    <>
      <span data-testid="fda-verdict" data-state={permissions.fullDiskAccess}>
        {t(fullDiskVerdictKey(permissions.fullDiskAccess))}
      </span>
      {hints !== '' && (
        <span className="ml-1" data-testid="fda-affected">
          {t('settings.privacy.affected', { items: hints })}
        </span>
      )}
    </>
  );
  const showDetails = probes.length > 0 || !!permissions.lastCheckedAt;

  return (
    <div className="card" data-testid="settings-privacy">
      <SettingsRow
        title={t('settings.privacy.fullDisk')}
        subtitle={subtitle}
        control={
          <>
            <Button
              variant={granted ? 'secondary' : 'primary'}
              size="sm"
              onClick={() => void openPane()}
              data-testid="fda-open"
            >
              {t(granted ? 'settings.privacy.enabled' : 'settings.privacy.open')}
            </Button>
            <Button variant="outline" size="sm" disabled={checking} onClick={() => void recheck()} data-testid="fda-recheck">
              <Icon name="refresh" size={13} />
              {t(checking ? 'settings.ollama.state.checking' : 'settings.ollama.refresh')}
            </Button>
          </>
        }
        details={
          openFailure || showDetails ? (
            <div className="flex flex-col gap-3">
              {openFailure && (
                <Alert variant="error" className="break-all" data-testid="fda-open-error">
                  {openFailure}
                </Alert>
              )}
              {showDetails && (
                <ControlGroup
                  label={
                    <>
                      {t('settings.privacy.diagnostics')}
                      {probes.length > 0 && ` · ${probes.length}`}
                    </>
                  }
                >
                  <ul className="m-0 flex list-none flex-col gap-1.5 p-0" data-testid="fda-probes">
                    {probes.map((probe) => (
                      <ProbeLine key={probe.id} probe={probe} />
                    ))}
                  </ul>
                  {permissions.lastCheckedAt && (
                    <div className={cn('text-footnote text-ink-3', probes.length > 0 && 'mt-2.5')} data-testid="fda-last-checked">
                      {t('settings.privacy.lastChecked', { date: formatLocalDateTime(permissions.lastCheckedAt) })}
                    </div>
                  )}
                </ControlGroup>
              )}
            </div>
          ) : undefined
        }
      />
      <SettingsRow
        title={t('settings.privacy.localTitle')}
        subtitle={t('settings.privacy.localSubtitle')}
        control={<Icon name="shield" size={20} className="text-brand-deep" />}
      />
      <SettingsRow title={t('settings.shield.title')} subtitle={t('settings.shield.body')} control={<Icon name="shield" size={20} className="text-ink-2" />} />
    </div>
  );
}

function ProbeLine({ probe }: { probe: PermissionProbe }) {
  const { t } = useI18n();
  const tone = probeTone(probe.status);
  const statusKey = `settings.privacy.probe.${probe.status}`;
  const statusText = t(statusKey);
  return (
    <li className="flex items-center justify-between gap-3 text-small" title={probe.path} data-probe={probe.id} data-status={probe.status}>
      <span className="min-w-0 truncate text-ink">
        {probe.label}
        {probe.required && <span className="text-ink-3"> · {t('settings.privacy.requiredProbe')}</span>}
      </span>
      <span className={cn('flex-none font-medium', TONE_CLASS[tone])}>{statusText === statusKey ? probe.status : statusText}</span>
    </li>
  );
}
