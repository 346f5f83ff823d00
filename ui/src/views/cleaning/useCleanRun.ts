// Starts the clean of the handed-over items once, follows its progress, and reports
// the final event to the page before the summary shows.
import { useEffect, useRef, useState } from 'react';
import { cleanItems } from '@/lib/commands';
import { errorMessageOr } from '@/lib/errors';
import { onCleanProgress } from '@/lib/events';
import type { CleanProgressEvent } from '@/lib/types';
import { useI18n } from '@/i18n/I18nProvider';
import { cleanKey, completeCleanRequest, followClean, isFinalProgress, progressView, type CleanDeps, type CleanProgressView } from './cleanRequest';

const SUMMARY_DELAY_MS = 350;

const NATIVE: CleanDeps = { send: cleanItems, listen: onCleanProgress };

export function useCleanRun(itemIds: string[], onComplete: (event: CleanProgressEvent) => void) {
  const { t } = useI18n();
  const [state, setState] = useState<CleanProgressView>({
    progress: 0,
    phase: 'prepare',
    currentPath: null,
    cleanedBytes: 0,
    failedCount: 0,
    lastFailureReason: '',
  });
  const [finished, setFinished] = useState(false);
  const [durationMs, setDurationMs] = useState(0);
  const [error, setError] = useState('');
  const mountedAt = useRef(Date.now());
  const completed = useRef(false);
  const completeRef = useRef(onComplete);
  completeRef.current = onComplete;
  const key = cleanKey(itemIds);

  useEffect(() => {
    if (itemIds.length === 0) {
      setError(t('cleaning.noSelection'));
      return;
    }
    let live = true;
    let summaryTimer: number | undefined;
    const stopFollowing = followClean(itemIds, NATIVE, {
      onEvent(event, request) {
        const view = progressView(event);
        setState(view);
        if (!isFinalProgress(view) || completed.current) return;
        completed.current = true;
        completeCleanRequest(request);
        setDurationMs(Date.now() - mountedAt.current);
        completeRef.current(event);
        summaryTimer = window.setTimeout(() => live && setFinished(true), SUMMARY_DELAY_MS);
      },
      onStartFailed(err) {
        if (!completed.current) setError(errorMessageOr(err, t('cleaning.startFailed')));
      },
      onListenFailed() {
        setError(t('cleaning.listenFailed'));
      },
    });
    return () => {
      live = false;
      stopFollowing();
      window.clearTimeout(summaryTimer);
    };
    // The id list is followed through its key; `itemIds` and `t` are read as they are then.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, [key]);

  return { state, finished, durationMs, error };
}
