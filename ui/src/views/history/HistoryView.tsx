// The "history" view: stored cleanups and the report of the chosen one, exportable as text.
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Alert } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { ViewHeader } from '@/components/ViewHeader';
import { HistoryList } from './HistoryList';
import { HistoryReport } from './HistoryReport';
import { useCleanHistory } from './useCleanHistory';

export function HistoryView() {
  const { t } = useI18n();
  const history = useCleanHistory();
  return (
    <div className="scroll h-full" data-testid="view-history" data-loading={history.loading}>
      <div className="mx-auto flex max-w-[1120px] flex-col gap-4 px-7 pt-5 pb-10">
        <ViewHeader title={t('history.title')} subtitle={t('history.subtitle')} />
        {history.loadError && (
          <Alert variant="error" className="break-words" data-testid="history-load-error">
            {history.loadError}
          </Alert>
        )}
        {history.loading && <Alert variant="muted">{t('history.loading')}</Alert>}
        <div className="card overflow-hidden">
          <div className="flex items-center gap-3 border-b border-hairline px-5 py-3.5">
            <div className="min-w-0 flex-1">
              <div className="text-subhead font-semibold">{t('history.reportTitle')}</div>
              <div className="text-footnote text-ink-3">{t('history.reportSubtitle')}</div>
            </div>
            <Button
              variant="secondary"
              size="sm"
              disabled={!history.shown || history.exporting}
              onClick={() => void history.exportReport()}
              data-testid="history-export"
            >
              {history.exporting ? <Icon name="refresh" size={13} className="animate-spin" /> : <Icon name="download" size={13} />}
              {t(history.exporting ? 'history.exporting' : 'history.exportReport')}
            </Button>
          </div>
          <div className="grid min-h-[500px] grid-cols-[minmax(220px,34%)_minmax(0,1fr)]">
            <div className="scroll max-h-[640px] border-r border-hairline bg-hover p-2">
              <HistoryList entries={history.entries} shownId={history.shown?.id ?? null} onSelect={history.select} />
            </div>
            <div className="min-w-0 p-5">
              <HistoryReport entry={history.shown} />
            </div>
          </div>
        </div>
        {history.exportSuccess && (
          <Alert variant="success" className="break-all" data-testid="history-export-success">
            {history.exportSuccess}
          </Alert>
        )}
        {history.exportError && (
          <Alert variant="error" className="break-words" data-testid="history-export-error">
            {history.exportError}
          </Alert>
        )}
      </div>
    </div>
  );
}
