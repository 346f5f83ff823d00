// Exclusions: skipped folders (typed or chosen in the folder dialog) and skipped apps.
import { useState } from 'react';
import { openDialog } from '@/lib/bridge';
import { useI18n } from '@/i18n/I18nProvider';
import { Button } from '@/components/ui/button';
import { ExclusionList } from './ExclusionList';
import { appendUnique, withoutEntry } from './prefs';
import { ControlGroup, SettingsRow } from './SettingsRow';
import type { PrefsHandle } from './usePrefs';

type Manager = 'paths' | 'apps';
type ListKey = 'excludedPaths' | 'excludedApps';

export function ExclusionsTab({ prefs, loaded, updatePrefs }: PrefsHandle) {
  const { t } = useI18n();
  const [manager, setManager] = useState<Manager>('paths');
  const disabled = !loaded;

  const append = (key: ListKey, entries: string[]) =>
    updatePrefs((held) => {
      const next = appendUnique(held[key], entries);
      return next ? { [key]: next } : null;
    });
  const remove = (key: ListKey, entry: string) => updatePrefs((held) => ({ [key]: withoutEntry(held[key], entry) }));

  const chooseFolders = async () => {
    const chosen = await openDialog({ directory: true, multiple: true, title: t('settings.chooseExcludedFolder') }).catch(() => null);
    if (!chosen) return;
    append('excludedPaths', Array.isArray(chosen) ? chosen : [chosen]);
  };

  const paths = prefs.excludedPaths;
  const apps = prefs.excludedApps;
  const manageButton = (target: Manager) => (
    <Button variant="secondary" size="sm" onClick={() => setManager(target)} data-testid={`manage-${target}`}>
      {t('settings.exclusions.manage')}
    </Button>
  );

  return (
    <div className="card" data-testid="settings-exclusions" data-loaded={loaded}>
      <SettingsRow
        title={t('settings.exclusions.pathsTitle')}
        subtitle={paths.length > 0 ? t('settings.exclusions.pathsSummary', { count: paths.length }) : t('settings.exclusions.noPaths')}
        control={manageButton('paths')}
      />
      <SettingsRow
        title={t('settings.exclusions.appsTitle')}
        subtitle={apps.length > 0 ? t('settings.exclusions.appsSummary', { count: apps.length }) : t('settings.exclusions.noApps')}
        control={manageButton('apps')}
      />
      <div className="px-5 py-4">
        <ControlGroup label={t('settings.exclusions.manage')}>
          <div className="mb-3 flex gap-1.5">
            {(['paths', 'apps'] as const).map((id) => (
              <Button
                key={id}
                variant={manager === id ? 'primary' : 'secondary'}
                size="sm"
                onClick={() => setManager(id)}
                aria-pressed={manager === id}
                data-manager={id}
              >
                {t(id === 'paths' ? 'settings.exclusions.pathTab' : 'settings.exclusions.appTab')}
              </Button>
            ))}
          </div>
          {manager === 'paths' ? (
            <ExclusionList
              key="paths"
              kind="paths"
              entries={paths}
              placeholder={t('settings.exclusions.pathPlaceholder')}
              emptyText={t('settings.exclusions.emptyPaths')}
              disabled={disabled}
              onAdd={(entry) => append('excludedPaths', [entry])}
              onRemove={(entry) => remove('excludedPaths', entry)}
              extraButton={
                <Button variant="secondary" size="sm" disabled={disabled} onClick={() => void chooseFolders()} data-testid="exclusion-choose">
                  {t('settings.exclusions.choose')}
                </Button>
              }
            />
          ) : (
            <ExclusionList
              key="apps"
              kind="apps"
              entries={apps}
              placeholder={t('settings.exclusions.appPlaceholder')}
              emptyText={t('settings.exclusions.emptyApps')}
              disabled={disabled}
              onAdd={(entry) => append('excludedApps', [entry])}
              onRemove={(entry) => remove('excludedApps', entry)}
            />
          )}
        </ControlGroup>
      </div>
    </div>
  );
}
