// The results' heading: the title, export with its outcome, the AI badge and the total found.
import { useEffect, useRef } from 'react';
import { formatBytes } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { ViewHeader } from '@/components/ViewHeader';
import { landFocus } from '@/lib/focusLanding';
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
  const exporting = exportStatus.kind === 'exporting';
  const exportButton = useRef<HTMLButtonElement>(null);
  // The button is disabled while the save dialog and the export run, so closing the
  // dialog cannot hand the focus back to it: it takes the focus once it is usable again.
  useEffect(() => {
    if (!exporting) landFocus(exportButton.current);
  }, [exporting]);
  return (
    <>
      <ViewHeader title={t('results.done')}>
        <div className="ml-auto flex items-center gap-2">
          <Button
            ref={exportButton}
            variant="ghost"
            size="sm"
            disabled={!scanId || exporting}
            onClick={onExport}
            data-testid="results-export"
          >
            <Icon name="doc" size={13} />
            {exporting ? t('results.exporting') : t('results.export')}
          </Button>
          <span className="ai-pill" data-testid="ai-pill">
            <span className="ai-dot" />
            {t(aiBadgeKey(aiStatus))}
          </span>
        </div>
      </ViewHeader>

      <div className="-mt-2 flex flex-col gap-1">
        <p className="num m-0 text-callout text-ink-2">{t('results.cleanableSummary', { size: formatBytes(cleanableTotal) })}</p>
        {(exportStatus.kind === 'success' || exportStatus.kind === 'error') && (
          <p
            className={`m-0 text-small break-all ${exportStatus.kind === 'success' ? 'text-brand-deep' : 'text-danger'}`}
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
