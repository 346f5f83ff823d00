// The AI card's state: it follows the stored analysis and the background analysis'
// events for the shown scan.
import { useEffect, useState } from 'react';
import { getAiAnalysisResult, getPrefs } from '@/lib/commands';
import { latestAiAnalysisProgress, onAiAnalysisProgress } from '@/lib/events';
import type { AiAnalysisResult, AiPrefs } from '@/lib/types';
import { useI18n } from '@/i18n/I18nProvider';
import { mergeStoredStatus, selectAiProvider, statusFromEvent, statusFromStored, type AiCardStatus } from './aiCard';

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
        setAiStatus((current) => mergeStoredStatus(current, statusFromStored(stored, t)));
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
