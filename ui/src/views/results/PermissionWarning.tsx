// The results' note that the scan could not read some folders, with the way to grant access.
import { openSystemSettings } from '@/lib/commands';
import type { ScanPermissionDiagnostics } from '@/lib/types';
import { formatCount } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';

export function PermissionWarning({ diagnostics }: { diagnostics: ScanPermissionDiagnostics }) {
  const { t } = useI18n();
  const count = diagnostics.permissionDeniedCount ?? 0;
  const paths = (diagnostics.skippedPaths ?? []).slice(0, 3);
  const text =
    t('results.permissionWarning.prefix') +
    ' ' +
    (count > 0 ? t('results.permissionWarning.skipped', { count: formatCount(count) }) : t('results.permissionWarning.missing')) +
    (paths.length > 0 ? t('results.permissionWarning.example', { paths: paths.join('、') }) : '') +
    '。';
  return (
    <div
      className="flex items-center gap-3 rounded-[var(--radius-card)] border border-[color-mix(in_srgb,var(--state-warning)_30%,transparent)] bg-[color-mix(in_srgb,var(--careful)_12%,transparent)] px-4 py-3"
      data-testid="permission-warning"
    >
      <Icon name="shield" size={17} color="var(--state-warning)" />
      <p className="m-0 min-w-0 flex-1 text-body break-words text-warning" data-testid="permission-warning-text">
        {text}
      </p>
      <Button variant="ghost" size="sm" onClick={() => void openSystemSettings('full-disk-access').catch(() => undefined)}>
        {t('scanning.openPermission')}
      </Button>
    </div>
  );
}
