// The first screen before any plan: what the one-click cleanup does, and the button.
import { useI18n } from '@/i18n/I18nProvider';
import { StartCard } from '@/components/StartCard';

export function PresetsStart({ onStart }: { onStart(): void }) {
  const { t } = useI18n();
  return (
    <StartCard
      view="presets"
      icon="trash"
      iconTone="bg-[color-mix(in_srgb,var(--risk-danger)_12%,transparent)] text-danger"
      title={t('presets.title')}
      body={t('presets.startBody')}
      cta={t('presets.startCta')}
      ctaIcon="sparkle"
      onStart={onStart}
    />
  );
}
