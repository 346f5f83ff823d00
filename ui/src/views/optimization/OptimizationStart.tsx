// The first screen before any assessment: what the deep evaluation reads, and its button.
import { useI18n } from '@/i18n/I18nProvider';
import { StartCard } from '@/components/StartCard';

export function OptimizationStart({ onStart }: { onStart(): void }) {
  const { t } = useI18n();
  return (
    <StartCard
      view="optimization"
      icon="chip"
      iconTone="bg-[var(--wash-brand)] text-brand-deep"
      title={t('system.title')}
      body={t('system.startBody')}
      cta={t('system.startDeepCta')}
      ctaIcon="scan"
      onStart={onStart}
    />
  );
}
