// Follows one scan's events for the scan view. Each start or adoption is a run with its
// own id: events of an older run, or of another scan than the followed one, are dropped.
import { useCallback, useEffect, useRef } from 'react';
import type { Unsubscribe } from '@/lib/bridge';
import { onScanCancelled, onScanFinished, onScanProgress } from '@/lib/events';
import type { ScanCancelledEvent, ScanProgressEvent, ScanResult } from '@/lib/types';
import { logScanCancelled, logScanFinished, logScanProgress } from './scanLog';
import { acceptScanEvent, FINISH_DELAY_MS, shouldLogProgress } from './scanProgress';
import type { CancelledSummary } from './scanStatus';
import type { ScanFigures } from './useScanFigures';

export interface ScanFollowTarget {
  figures: ScanFigures;
  /** The scan the run follows became known. */
  onFollow(scanId: string): void;
  onCancelled(summary: CancelledSummary): void;
  onComplete(result: ScanResult): void;
}

export function useScanFollow(target: ScanFollowTarget) {
  const unsubscribes = useRef<Unsubscribe[]>([]);
  const run = useRef(0);
  const followed = useRef<string | null>(null);
  const lastLogged = useRef(0);
  // The finished-scan hand-over outlives the view: the latest handler is used.
  const targetRef = useRef(target);
  targetRef.current = target;

  const stopListening = useCallback(() => {
    const stops = unsubscribes.current;
    unsubscribes.current = [];
    stops.forEach((stop) => stop());
  }, []);

  /** Ends the current run: its late events and answers are dropped. */
  const endRun = useCallback(() => {
    stopListening();
    run.current += 1;
    followed.current = null;
  }, [stopListening]);

  useEffect(() => endRun, [endRun]);

  // Accepts an event of the current run and the followed scan; the first fixes the scan.
  const accepts = (runId: number, eventScanId: unknown): boolean => {
    if (runId !== run.current) return false;
    const verdict = acceptScanEvent(followed.current, eventScanId);
    if (!verdict.accept) return false;
    if (followed.current === null && verdict.followed !== null) {
      followed.current = verdict.followed;
      targetRef.current.onFollow(verdict.followed);
    }
    return true;
  };

  const handleProgress = (runId: number, event: ScanProgressEvent) => {
    if (!accepts(runId, event.scanId)) return;
    const progress = targetRef.current.figures.applyProgress(event);
    const now = Date.now();
    if (shouldLogProgress(lastLogged.current, now, progress)) {
      lastLogged.current = now;
      logScanProgress(runId, event);
    }
  };

  const handleFinished = (runId: number, result: ScanResult) => {
    if (!accepts(runId, result.scanId)) return;
    targetRef.current.figures.applyFinished(result);
    logScanFinished(runId, result);
    // Deliberately not withdrawn on unmount: the user is taken to the results anyway.
    window.setTimeout(() => targetRef.current.onComplete(result), FINISH_DELAY_MS);
  };

  const handleCancelled = (runId: number, event: ScanCancelledEvent) => {
    if (!accepts(runId, event.scanId)) return;
    followed.current = null;
    stopListening();
    targetRef.current.onCancelled({ filesScanned: event.filesScanned, bytesFound: event.bytesFound, durationMs: event.durationMs });
    logScanCancelled(runId, event);
  };

  // Subscribes the scan events for `runId`; false when another run began meanwhile.
  const subscribe = async (runId: number): Promise<boolean> => {
    const subscriptions = await Promise.allSettled([
      onScanProgress((e) => handleProgress(runId, e)),
      onScanFinished((e) => handleFinished(runId, e)),
      onScanCancelled((e) => handleCancelled(runId, e)),
    ]);
    const stops = subscriptions.flatMap((s) => (s.status === 'fulfilled' ? [s.value] : []));
    if (runId !== run.current) {
      stops.forEach((stop) => stop());
      return false;
    }
    unsubscribes.current = stops;
    const failed = subscriptions.find((s): s is PromiseRejectedResult => s.status === 'rejected');
    if (failed) throw failed.reason;
    return true;
  };

  /** Ends the run before and answers the id of a new one. */
  const beginRun = (): number => {
    stopListening();
    const runId = ++run.current;
    followed.current = null;
    lastLogged.current = 0;
    return runId;
  };

  return { run, followed, stopListening, subscribe, beginRun, endRun };
}
