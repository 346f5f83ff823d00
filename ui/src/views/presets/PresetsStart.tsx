// The first screen before any plan: what the one-click cleanup does, and the button.
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';

export function PresetsStart({ onStart }: { onStart(): void }) {
  const { t } = useI18n();
  return (
    <div className="flex h-full items-center justify-center px-8" data-testid="view-presets" data-screen="start">
      <div className="card flex max-w-[440px] flex-col items-center gap-3 px-10 py-10 text-center [animation:float-up_.3s_var(--ease-enter)]">
        <div className="flex h-16 w-16 items-center justify-center rounded-[18px] bg-[color-mix(in_srgb,var(--risk-danger)_12%,transparent)] text-danger">
          <Icon name="trash" size={28} />
        </div>
        <h1 className="m-0 mt-1 text-[22px] font-[740] tracking-[-0.02em]">{t('presets.title')}</h1>
        <p className="m-0 text-[13px] text-ink-2">{t('presets.startBody')}</p>
        <Button variant="primary" size="lg" className="mt-2" onClick={onStart} data-testid="presets-start">
          <Icon name="sparkle" size={15} />
          {t('presets.startCta')}
        </Button>
      </div>
    </div>
  );
}
