// The AI card's state: it follows the stored analysis, whether the native side still
// runs one, and the background analysis' events for the shown scan.
import { useEffect, useState } from 'react';
import { getAiAnalysisResult, getAiAnalysisStatus, getPrefs } from '@/lib/commands';
import { latestAiAnalysisProgress, onAiAnalysisProgress } from '@/lib/events';
import type { AiAnalysisResult, AiPrefs } from '@/lib/types';
import { useI18n } from '@/i18n/I18nProvider';
import { mergeStoredStatus, selectAiProvider, statusFromEvent, statusFromStored, type AiCardStatus } from './aiCard';

// A status that cannot be read counts as "none runs": the local card, never an endless wait.
const isAnalysisRunning = (scanId: string) =>
  getAiAnalysisStatus(scanId).then(
    (answer) => answer?.running === true,
    () => false,
  );

export function useAiCardStatus(scanId: string | null): AiCardStatus {
  const { t } = useI18n();
  const [aiStatus, setAiStatus] = useState<AiCardStatus>({ kind: 'checking' });

  useEffect(() => {
    let live = true;
    let stop: (() => void) | null = null;
    // The analysis may have reported (even ended) before this view opened.
    const earlier = latestAiAnalysisProgress();
    setAiStatus(earlier && earlier.scanId === scanId ? statusFromEvent(earlier, t) : { kind: 'checking' });
    onAiAnalysisProgress((event) => {
      if (!live || !event || event.scanId !== scanId) return;
      setAiStatus(statusFromEvent(event, t));
    })
      .then((unsubscribe) => (live ? (stop = unsubscribe) : unsubscribe()))
      .catch(() => undefined);
    (async () => {
      try {
        const prefs = await getPrefs<AiPrefs>();
        if (!live) return;
        if (!selectAiProvider(prefs)) {
          setAiStatus({ kind: 'unconfigured', message: t('results.ai.missingConfig') });
          return;
        }
        if (!scanId) {
          setAiStatus({ kind: 'fallback', message: t('results.ai.missingScanId') });
          return;
        }
        const stored = await getAiAnalysisResult<AiAnalysisResult | null>(scanId);
        if (!live) return;
        // Without a result the card waits only while the native side runs an analysis:
        // none may have run (no provider when the scan started), or its end was missed.
        const running = !stored && (await isAnalysisRunning(scanId));
        if (!live) return;
        setAiStatus((current) => mergeStoredStatus(current, statusFromStored(stored, running, t)));
      } catch {
        if (live) setAiStatus({ kind: 'unconfigured', message: t('results.ai.readConfigFailed') });
      }
    })();
    return () => {
      live = false;
      stop?.();
    };
    // `t` changes with the interface language, which restarts the card.
  }, [scanId, t]);

  return aiStatus;
}
