import { useI18n } from '@/i18n/I18nProvider';
import { BrandLogo } from '@/components/BrandLogo';
import { Button } from '@/components/ui/button';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '@/components/ui/dialog';

export function AboutDialog({ open, version, onOpenChange }: { open: boolean; version: string; onOpenChange(open: boolean): void }) {
  const { t } = useI18n();
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-w-[320px]" data-testid="about-dialog">
        <DialogHeader className="items-center pr-0 text-center">
          <BrandLogo size={44} />
          <DialogTitle className="mt-2">Pellacor Tarnel</DialogTitle>
          <DialogDescription>{t('about.appDescription')}</DialogDescription>
        </DialogHeader>
        <div className="card-soft flex flex-col gap-1.5 px-3.5 py-2.5 text-body">
          <div className="flex justify-between gap-4">
            <span className="text-ink-2">{t('about.version')}</span>
            <span className="num font-medium" data-testid="about-version">{version}</span>
          </div>
          <div className="flex justify-between gap-4">
            <span className="text-ink-2">{t('about.build')}</span>
            <span className="num font-medium">{version}</span>
          </div>
        </div>
        <div className="mt-4 flex justify-center">
          <Button variant="primary" size="sm" className="min-w-[88px]" onClick={() => onOpenChange(false)}>
            {t('about.ok')}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
