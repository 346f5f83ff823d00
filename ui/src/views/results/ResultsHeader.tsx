// The results' heading: the title, export with its outcome, the AI badge and the total found.
import { formatBytes } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { aiBadgeKey } from './AiCard';
import type { AiCardStatus } from './aiCard';
import type { ExportStatus } from './useResultExport';

export interface ResultsHeaderProps {
  scanId: string | null;
  exportStatus: ExportStatus;
  aiStatus: AiCardStatus;
  cleanableTotal: number;
  onExport(): void;
}

export function ResultsHeader({ scanId, exportStatus, aiStatus, cleanableTotal, onExport }: ResultsHeaderProps) {
  const { t } = useI18n();
  return (
    <>
      <header className="flex flex-wrap items-center gap-3">
        <h1 className="m-0 text-[24px] leading-tight font-[740] tracking-[-0.02em]">{t('results.done')}</h1>
        <div className="ml-auto flex items-center gap-2">
          <Button variant="ghost" size="sm" disabled={!scanId || exportStatus.kind === 'exporting'} onClick={onExport} data-testid="results-export">
            <Icon name="doc" size={13} />
            {exportStatus.kind === 'exporting' ? t('results.exporting') : t('results.export')}
          </Button>
          <span className="ai-pill" data-testid="ai-pill">
            <span className="ai-dot" />
            {t(aiBadgeKey(aiStatus))}
          </span>
        </div>
      </header>

      <div className="-mt-2 flex flex-col gap-1">
        <p className="num m-0 text-[13px] text-ink-2">{t('results.cleanableSummary', { size: formatBytes(cleanableTotal) })}</p>
        {(exportStatus.kind === 'success' || exportStatus.kind === 'error') && (
          <p
            className={`m-0 text-[12px] break-all ${exportStatus.kind === 'success' ? 'text-brand-deep' : 'text-danger'}`}
            data-testid="export-status"
            data-kind={exportStatus.kind}
          >
            {exportStatus.message}
          </p>
        )}
      </div>
    </>
  );
}
