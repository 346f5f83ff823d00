// The settings frame with its tabs; the Smart Cleanup tab (appearance and language)
// is complete, the other tabs are filled in by their own builds.
import { useState } from 'react';
import { useI18n } from '@/i18n/I18nProvider';
import { cn } from '@/components/ui/cn';
import { SmartTab } from './SmartTab';

export const SETTINGS_TABS = ['smart', 'ai', 'exclusions', 'privacy', 'logs'] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

export function SettingsView() {
  const { t } = useI18n();
  const [tab, setTab] = useState<SettingsTab>('smart');
  return (
    <div className="flex h-full min-h-0" data-testid="view-settings">
      <aside className="flex w-[238px] flex-none flex-col gap-1 border-r border-hairline px-3 py-5">
        <div className="px-2.5 text-[15px] font-semibold">{t('settings.title')}</div>
        <div className="mb-3 px-2.5 text-[11px] text-ink-3">{t('settings.beta')}</div>
        {SETTINGS_TABS.map((id) => (
          <button
            key={id}
            type="button"
            data-tab={id}
            aria-current={tab === id ? 'page' : undefined}
            onClick={() => setTab(id)}
            className={cn(
              'h-8 w-full cursor-pointer rounded-[8px] border-0 px-2.5 text-left text-[12.5px] font-medium transition-colors',
              tab === id ? 'bg-[var(--wash-brand)] text-brand-deep' : 'bg-transparent text-ink-2 hover:bg-hover hover:text-ink',
            )}
          >
            {t(`settings.tabs.${id}.title`)}
          </button>
        ))}
      </aside>
      <div className="scroll settings-surface min-w-0 flex-1 [animation:float-up_.3s_var(--ease-enter)]">
        <div className="max-w-[760px] px-8 py-7">
          <h2 className="m-0 text-[24px] font-semibold tracking-[-0.01em]">{t(`settings.tabs.${tab}.title`)}</h2>
          <p className="m-0 mt-1 mb-5 text-[12.5px] text-ink-2">{t(`settings.tabs.${tab}.subtitle`)}</p>
          {tab === 'smart' ? <SmartTab /> : <div className="card min-h-[120px]" />}
        </div>
      </div>
    </div>
  );
}
