import { useState } from 'react';
import { readAppearanceMode, setAppearanceMode, type AppearanceMode } from '@/app/appearance';
import { useI18n } from '@/i18n/I18nProvider';
import { isLocale, SUPPORTED_LOCALES } from '@/i18n/locale';
import { SegmentedGroup, SegmentedItem } from '@/components/ui/radio-group';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/components/ui/select';
import { SettingsRow } from './SettingsRow';

const MODES: AppearanceMode[] = ['system', 'light', 'dark'];
const LOCALE_LABEL_KEYS = { 'zh-CN': 'locale.zh', 'en-US': 'locale.en' } as const;

export function SmartTab() {
  const { t, locale, setLocale } = useI18n();
  const [mode, setMode] = useState<AppearanceMode>(readAppearanceMode);
  return (
    <div className="card">
      <SettingsRow
        title={t('settings.appearance.title')}
        subtitle={t('settings.appearance.subtitle')}
        control={
          <SegmentedGroup
            aria-label={t('settings.appearance.title')}
            value={mode}
            onValueChange={(value) => {
              const next = value as AppearanceMode;
              setMode(next);
              setAppearanceMode(next);
            }}
            data-testid="appearance-control"
          >
            {MODES.map((m) => (
              <SegmentedItem key={m} value={m} data-mode={m}>
                {t(`settings.appearance.${m}`)}
              </SegmentedItem>
            ))}
          </SegmentedGroup>
        }
      />
      <SettingsRow
        title={t('settings.language.title')}
        subtitle={t('settings.language.subtitle')}
        control={
          <Select value={locale} onValueChange={(value) => isLocale(value) && setLocale(value)}>
            <SelectTrigger aria-label={t('settings.language.title')} data-testid="language-select">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {SUPPORTED_LOCALES.map((code) => (
                <SelectItem key={code} value={code} data-locale={code}>
                  {t(LOCALE_LABEL_KEYS[code])}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        }
      />
    </div>
  );
}
