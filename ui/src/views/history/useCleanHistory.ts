// Loads the cleanup history (again when the language changes) and exports the shown
// entry's report through the save dialog.
import { useEffect, useState } from 'react';
import { saveDialog } from '@/lib/bridge';
import { exportCleanHistoryReport, getCleanHistory } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { useMounted } from '@/lib/useMounted';
import { useI18n } from '@/i18n/I18nProvider';
import { readHistory, reportFileName, shownEntry, type CleanHistoryEntry } from './historyModel';

export function useCleanHistory() {
  const { t } = useI18n();
  const [entries, setEntries] = useState<CleanHistoryEntry[]>([]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState('');
  const [exporting, setExporting] = useState(false);
  const [exportSuccess, setExportSuccess] = useState('');
  const [exportError, setExportError] = useState('');
  const mounted = useMounted();


  // `t` changes with the language, which reads the history again.
  useEffect(() => {
    let live = true;
    setLoading(true);
    getCleanHistory<unknown>()
      .then((answer) => {
        if (!live) return;
        const next = readHistory(answer);
        setEntries(next);
        setSelectedId((id) => id ?? next[0]?.id ?? null);
        setLoadError('');
      })
      .catch((err) => live && setLoadError(errorText(err, t('history.loadFailed'))))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [t]);

  const shown = shownEntry(entries, selectedId);

  const exportReport = async () => {
    if (!shown) {
      setExportSuccess('');
      setExportError(t('history.selectRecord'));
      return;
    }
    setExporting(true);
    setExportSuccess('');
    setExportError('');
    try {
      const outputPath = await saveDialog({
        title: t('history.exportTitle'),
        defaultPath: reportFileName(shown.id),
        filters: [{ name: t('history.exportFilter'), extensions: ['txt'] }],
      });
      if (!outputPath) return;
      const written = await exportCleanHistoryReport(shown.id, outputPath);
      if (mounted.current) setExportSuccess(t('history.exportSuccess', { path: written }));
    } catch (err) {
      if (mounted.current) setExportError(errorText(err, t('history.exportFailed')));
    } finally {
      if (mounted.current) setExporting(false);
    }
  };

  return { entries, shown, select: setSelectedId, loading, loadError, exporting, exportSuccess, exportError, exportReport };
}
