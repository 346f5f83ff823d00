// The results' footer: the selected total and the button that starts the clean.
import { formatBytes, formatCount } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';

export function ResultsFooter({ selectedSize, selectedCount, onClean }: { selectedSize: number; selectedCount: number; onClean(): void }) {
  const { t } = useI18n();
  return (
    <div className="footer-bar absolute inset-x-0 bottom-0 flex items-center gap-4 px-7 py-3.5" data-testid="results-footer">
      <div className="num min-w-0 text-body text-ink-2">
        <span className="mr-2">{t('common.selected')}</span>
        <strong className="mr-1.5 text-heading-sm font-semibold text-ink" data-testid="footer-size">
          {formatBytes(selectedSize)}
        </strong>
        {t('results.selectedFooter', { count: formatCount(selectedCount), size: formatBytes(selectedSize) })}
      </div>
      <Button variant="primary" size="lg" className="ml-auto" disabled={selectedSize === 0} onClick={onClean} data-testid="results-clean">
        <Icon name="trash" size={15} />
        {t('results.cleanNow', { size: formatBytes(selectedSize) })}
      </Button>
    </div>
  );
}
