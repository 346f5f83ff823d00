// The settings frame with its tabs. The view holds the preferences for every tab
// (see usePrefs) and the local Ollama state, detected once per mounting (see useOllama).
import { useState, type ReactNode } from 'react';
import type { PermissionState } from '@/lib/types';
import { useI18n } from '@/i18n/I18nProvider';
import { cn } from '@/components/ui/cn';
import { AiTab } from './AiTab';
import { normalizeProviders } from './aiProviders';
import { ExclusionsTab } from './ExclusionsTab';
import { LogsTab } from './LogsTab';
import { PrivacyTab } from './PrivacyTab';
import { SmartTab } from './SmartTab';
import { useOllama } from './useOllama';
import { usePrefs } from './usePrefs';

export const SETTINGS_TABS = ['smart', 'ai', 'exclusions', 'privacy', 'logs'] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

export interface SettingsViewProps {
  permissions: PermissionState;
  onPermissionsChange(next: PermissionState): void;
}

export function SettingsView({ permissions, onPermissionsChange }: SettingsViewProps) {
  const { t } = useI18n();
  const [tab, setTab] = useState<SettingsTab>('smart');
  const prefs = usePrefs({ normalize: normalizeProviders });
  const ollama = useOllama(prefs);
  const tabs: Partial<Record<SettingsTab, ReactNode>> = {
    smart: <SmartTab />,
    ai: <AiTab {...prefs} ollama={ollama} />,
    exclusions: <ExclusionsTab {...prefs} />,
    privacy: <PrivacyTab permissions={permissions} onPermissionsChange={onPermissionsChange} />,
    logs: <LogsTab />,
  };
  return (
    <div className="flex h-full min-h-0" data-testid="view-settings">
      <aside className="flex w-[238px] flex-none flex-col gap-1 border-r border-hairline px-3 py-5">
        <div className="px-2.5 text-headline font-semibold">{t('settings.title')}</div>
        <div className="mb-3 px-2.5 text-caption text-ink-3">{t('settings.beta')}</div>
        {SETTINGS_TABS.map((id) => (
          <button
            key={id}
            type="button"
            data-tab={id}
            aria-current={tab === id ? 'page' : undefined}
            onClick={() => setTab(id)}
            className={cn(
              'h-8 w-full cursor-pointer rounded-[8px] border-0 px-2.5 text-left text-body font-medium transition-colors',
              tab === id ? 'bg-[var(--wash-brand)] text-brand-deep' : 'bg-transparent text-ink-2 hover:bg-hover hover:text-ink',
            )}
          >
            {t(`settings.tabs.${id}.title`)}
          </button>
        ))}
      </aside>
      <div className="scroll settings-surface min-w-0 flex-1 [animation:float-up_.3s_var(--ease-enter)]">
        <div className="max-w-[760px] px-8 py-7">
          <h2 className="m-0 text-heading-lg font-semibold tracking-[-0.01em]">{t(`settings.tabs.${tab}.title`)}</h2>
          <p className="m-0 mt-1 mb-5 text-body text-ink-2">{t(`settings.tabs.${tab}.subtitle`)}</p>
          {tabs[tab] ?? <div className="card min-h-[120px]" />}
        </div>
      </div>
    </div>
  );
}
