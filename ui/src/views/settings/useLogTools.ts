// The Logs tab's three tools: the problem report, one day's log exported through the
// save dialog, and the log folder shown in the file manager.
import { useState } from 'react';
import { saveDialog } from '@/lib/bridge';
import { exportLogForDate, getLogDirectory, prepareProblemReport, revealInFinder } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { useMounted } from '@/lib/useMounted';
import { useI18n } from '@/i18n/I18nProvider';
import { logExportFileName, todayLogDate } from './logDate';

export interface Outcome {
  success: string;
  error: string;
}
const NONE: Outcome = { success: '', error: '' };

export function useLogTools() {
  const { t } = useI18n();
  const [date, setDate] = useState(todayLogDate);
  const [logDir, setLogDir] = useState('');
  const [preparing, setPreparing] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [opening, setOpening] = useState(false);
  const [report, setReport] = useState<Outcome>(NONE);
  const [exported, setExported] = useState<Outcome>(NONE);
  const mounted = useMounted();
  const ifMounted = (fn: () => void) => mounted.current && fn();

  const reportProblem = async () => {
    setPreparing(true);
    setReport(NONE);
    try {
      const r = await prepareProblemReport();
      const values = { message: r.message ?? '', logPath: r.logPath ?? '', email: r.supportEmail ?? '' };
      ifMounted(() => setReport({ success: t(r.mailOpened ? 'settings.reportWithLog' : 'settings.reportManual', values), error: '' }));
    } catch (err) {
      ifMounted(() => setReport({ success: '', error: errorText(err, t('settings.prepareReportFailed')) }));
    } finally {
      ifMounted(() => setPreparing(false));
    }
  };

  const exportLog = async () => {
    const day = date.trim();
    if (day === '') return setExported({ success: '', error: t('settings.pickLogDate') });
    setExporting(true);
    setExported(NONE);
    try {
      const outputPath = await saveDialog({
        title: t('settings.exportLogTitle'),
        defaultPath: logExportFileName(day),
        filters: [{ name: t('settings.textLog'), extensions: ['txt'] }],
      });
      if (!outputPath) return;
      const written = await exportLogForDate(day, outputPath);
      ifMounted(() => setExported({ success: t('settings.exportedTo', { path: written }), error: '' }));
    } catch (err) {
      ifMounted(() => setExported({ success: '', error: errorText(err, t('settings.exportLogFailed')) }));
    } finally {
      ifMounted(() => setExporting(false));
    }
  };

  const openLogFolder = async () => {
    setOpening(true);
    setExported(NONE);
    try {
      const dir = await getLogDirectory();
      ifMounted(() => setLogDir(dir));
      await revealInFinder(dir);
    } catch (err) {
      ifMounted(() => setExported({ success: '', error: errorText(err, t('settings.openLogDirFailed')) }));
    } finally {
      ifMounted(() => setOpening(false));
    }
  };

  return { date, setDate, logDir, preparing, exporting, opening, report, exported, reportProblem, exportLog, openLogFolder };
}
