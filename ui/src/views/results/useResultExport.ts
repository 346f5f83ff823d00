// Writes the shown scan to a JSON file the user picks, and says how it went.
import { useState } from 'react';
import { saveDialog } from '@/lib/bridge';
import { exportScanResult } from '@/lib/commands';
import { plainErrorText } from '@/lib/errors';
import { useMounted } from '@/lib/useMounted';
import { useI18n } from '@/i18n/I18nProvider';

export type ExportStatus = { kind: 'idle' } | { kind: 'exporting' } | { kind: 'success' | 'error'; message: string };

export function useResultExport(scanId: string | null) {
  const { t } = useI18n();
  const [exportStatus, setExportStatus] = useState<ExportStatus>({ kind: 'idle' });
  const mounted = useMounted();

  const exportResult = async () => {
    setExportStatus({ kind: 'exporting' });
    if (!scanId) return setExportStatus({ kind: 'error', message: t('results.exportMissingScanId') });
    try {
      const path = await saveDialog({
        title: t('results.exportDialogTitle'),
        defaultPath: `pellacor-tarnel-scan-${scanId.slice(0, 8)}.json`,
        filters: [{ name: 'JSON', extensions: ['json'] }],
      });
      if (!mounted.current) return;
      if (!path) return setExportStatus({ kind: 'idle' });
      const written = await exportScanResult(scanId, path);
      if (mounted.current) setExportStatus({ kind: 'success', message: t('results.exportSuccess', { path: written }) });
    } catch (err) {
      if (mounted.current) setExportStatus({ kind: 'error', message: plainErrorText(err) });
    }
  };

  return { exportStatus, exportResult };
}
