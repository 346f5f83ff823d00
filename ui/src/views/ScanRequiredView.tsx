import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { LandingHeading } from '@/components/LandingHeading';

export function ScanRequiredView({ categoryLabel, onStartScan }: { categoryLabel: string; onStartScan(): void }) {
  const { t } = useI18n();
  return (
    <div className="flex h-full items-center justify-center px-8" data-testid="view-scan-required">
      <div className="flex max-w-[420px] flex-col items-center text-center">
        <div className="flex h-16 w-16 items-center justify-center rounded-[16px] bg-[var(--wash-brand)] text-brand-deep">
          <Icon name="scan" size={30} />
        </div>
        <LandingHeading level={2} className="m-0 mt-5 text-heading-sm font-semibold">
          {t('scanRequired.title')}
        </LandingHeading>
        <p className="m-0 mt-2 text-callout text-ink-2">{t('scanRequired.body', { categoryLabel })}</p>
        <Button variant="primary" className="mt-5" onClick={onStartScan}>
          <Icon name="sparkle" size={14} />
          {t('scanRequired.cta')}
        </Button>
      </div>
    </div>
  );
}
