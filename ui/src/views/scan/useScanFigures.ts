// The figures the running scan screen shows: the eased progress, the phase, the counts,
// the recent paths and the time since the scan began.
import { useEffect, useState } from 'react';
import type { ScanProgressEvent, ScanResult } from '@/lib/types';
import { clampProgress, EASE_TICK_MS, easeStep, ELAPSED_TICK_MS, elapsedSeconds, phaseIndex, pushRecentPath } from './scanProgress';
import { isRunningStatus, type ScanStatus } from './scanStatus';

export function useScanFigures(status: ScanStatus) {
  const [target, setTarget] = useState(0);
  const [shown, setShown] = useState(0);
  const [phase, setPhase] = useState(0);
  const [filesScanned, setFilesScanned] = useState(0);
  const [bytesFound, setBytesFound] = useState(0);
  const [recentPaths, setRecentPaths] = useState<string[]>([]);
  const [startTime, setStartTime] = useState<number | null>(null);
  const [elapsed, setElapsed] = useState(0);
  const running = isRunningStatus(status);

  useEffect(() => {
    if (!running || startTime === null) return;
    const timer = window.setInterval(() => setElapsed(elapsedSeconds(startTime, Date.now())), ELAPSED_TICK_MS);
    return () => window.clearInterval(timer);
  }, [running, startTime]);

  useEffect(() => {
    if (status !== 'scanning') {
      setShown(target);
      return;
    }
    const timer = window.setInterval(() => setShown((value) => easeStep(value, target)), EASE_TICK_MS);
    return () => window.clearInterval(timer);
  }, [status, target]);

  return {
    figures: { shown, phase, filesScanned, bytesFound, recentPaths, elapsed },
    /** Starts the figures over at `progress`, with the clock at zero. */
    restart(progress: number) {
      setTarget(progress);
      setShown(progress);
      setPhase(0);
      setFilesScanned(0);
      setBytesFound(0);
      setRecentPaths([]);
      setStartTime(Date.now());
      setElapsed(0);
    },
    stopClock() {
      setStartTime(null);
    },
    /** Shows one progress event; answers its progress as a fraction. */
    applyProgress(event: ScanProgressEvent): number {
      const progress = clampProgress(event.progress);
      setTarget(progress);
      setPhase(phaseIndex(event.phase));
      setFilesScanned(event.filesScanned ?? 0);
      setBytesFound(event.bytesFound ?? 0);
      if (typeof event.currentPath === 'string') setRecentPaths((paths) => pushRecentPath(paths, event.currentPath));
      return progress;
    },
    applyFinished(result: ScanResult) {
      setTarget(1);
      setBytesFound(result.totalCleanable ?? 0);
    },
  };
}

export type ScanFigures = ReturnType<typeof useScanFigures>;
