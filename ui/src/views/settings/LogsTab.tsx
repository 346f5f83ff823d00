// Logs: the support package, one day's log exported, the log folder opened.
import { useI18n } from '@/i18n/I18nProvider';
import { Alert } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Input } from '@/components/ui/input';
import { ControlGroup, SettingsRow } from './SettingsRow';
import { useLogTools } from './useLogTools';

export function LogsTab() {
  const { t } = useI18n();
  const logs = useLogTools();
  const alerts: [string, 'success' | 'error', string][] = [
    ['report-success', 'success', logs.report.success],
    ['report-error', 'error', logs.report.error],
    ['export-success', 'success', logs.exported.success],
    ['export-error', 'error', logs.exported.error],
  ];
  return (
    <div className="flex flex-col gap-3" data-testid="settings-logs">
      <div className="card">
        <SettingsRow
          title={t('settings.logs.reportTitle')}
          subtitle={t('settings.logs.reportSubtitle')}
          control={
            <Button variant="primary" size="sm" loading={logs.preparing} onClick={() => void logs.reportProblem()} data-testid="logs-report">
              {t(logs.preparing ? 'settings.logs.preparing' : 'settings.logs.reportProblem')}
            </Button>
          }
        />
        <div className="px-5 py-4">
          <ControlGroup label={t('settings.logs.exportTitle')}>
            <p className="m-0 mb-2.5 text-small text-ink-2">{t('settings.logs.exportSubtitle')}</p>
            <div className="flex flex-wrap items-center gap-2">
              <Input
                type="date"
                className="!w-[142px] flex-none"
                aria-label={t('settings.logs.date')}
                title={t('settings.logs.date')}
                value={logs.date}
                onChange={(e) => logs.setDate(e.target.value)}
                data-testid="logs-date"
              />
              <Button variant="secondary" size="sm" disabled={logs.exporting} onClick={() => void logs.exportLog()} data-testid="logs-export">
                {t(logs.exporting ? 'settings.logs.exporting' : 'settings.logs.export')}
              </Button>
              <Button variant="outline" size="sm" disabled={logs.opening} onClick={() => void logs.openLogFolder()} data-testid="logs-open">
                {t(logs.opening ? 'settings.logs.opening' : 'settings.logs.openFinder')}
              </Button>
            </div>
            <div className="num mt-2.5 truncate text-footnote text-ink-3" title={logs.logDir || undefined} data-testid="logs-dir">
              {logs.logDir || t('settings.logs.directorySubtitle')}
            </div>
          </ControlGroup>
        </div>
      </div>
      {alerts.map(([id, variant, text]) =>
        text ? (
          <Alert key={id} variant={variant} className="break-all" data-testid={`logs-${id}`}>
            {text}
          </Alert>
        ) : null,
      )}
    </div>
  );
}
