// The "scanning" view: checks Full Disk Access, starts the scan on the user's click,
// follows its progress, lets the user cancel, and hands the result to the root.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { Unsubscribe } from '@/lib/bridge';
import { cancelScan, checkPermissions, openSystemSettings, startScan } from '@/lib/commands';
import { plainErrorText } from '@/lib/errors';
import { onScanCancelled, onScanFinished, onScanProgress } from '@/lib/events';
import { sendFrontendLog } from '@/lib/logger';
import type { PermissionState, ScanCancelledEvent, ScanProgressEvent, ScanResult } from '@/lib/types';
import {
  acceptScanEvent,
  clampProgress,
  EASE_TICK_MS,
  easeStep,
  ELAPSED_TICK_MS,
  elapsedSeconds,
  FINISH_DELAY_MS,
  phaseIndex,
  pushRecentPath,
  shouldLogProgress,
} from './scanProgress';
import { runningScan, type RunningScan } from './runningScan';
import { ScanRunningScreen } from './ScanRunningScreen';
import { ScanSetupScreen } from './ScanSetupScreen';

export type ScanStatus =
  | 'setup'
  | 'checking-permission'
  | 'permission-required'
  | 'scanning'
  | 'cancelling'
  | 'cancelled'
  | 'failed';

export interface CancelledSummary {
  filesScanned: number;
  bytesFound: number;
  durationMs: number;
}

export function ScanView({ onComplete }: { onComplete(result: ScanResult): void }) {
  const [status, setStatus] = useState<ScanStatus>('setup');
  const [target, setTarget] = useState(0);
  const [shown, setShown] = useState(0);
  const [phase, setPhase] = useState(0);
  const [filesScanned, setFilesScanned] = useState(0);
  const [bytesFound, setBytesFound] = useState(0);
  const [recentPaths, setRecentPaths] = useState<string[]>([]);
  const [scanId, setScanId] = useState<string | null>(null);
  const [startTime, setStartTime] = useState<number | null>(null);
  const [elapsed, setElapsed] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [permission, setPermission] = useState<PermissionState | null>(null);
  const [cancelled, setCancelled] = useState<CancelledSummary | null>(null);

  const unsubscribes = useRef<Unsubscribe[]>([]);
  const run = useRef(0);
  const followed = useRef<string | null>(null);
  const lastLogged = useRef(0);
  // The finished-scan hand-over outlives the view: the latest handler is used.
  const completeRef = useRef(onComplete);
  completeRef.current = onComplete;

  const stopListening = useCallback(() => {
    const stops = unsubscribes.current;
    unsubscribes.current = [];
    stops.forEach((stop) => stop());
  }, []);

  useEffect(
    () => () => {
      stopListening();
      run.current += 1;
    },
    [stopListening],
  );

  // Accepts an event of the current run and the followed scan; the first fixes the scan.
  const accepts = (runId: number, eventScanId: unknown): boolean => {
    if (runId !== run.current) return false;
    const verdict = acceptScanEvent(followed.current, eventScanId);
    if (!verdict.accept) return false;
    if (followed.current === null && verdict.followed !== null) {
      followed.current = verdict.followed;
      setScanId(verdict.followed);
    }
    return true;
  };

  const handleProgress = (runId: number, event: ScanProgressEvent) => {
    if (!accepts(runId, event.scanId)) return;
    const progress = clampProgress(event.progress);
    setTarget(progress);
    setPhase(phaseIndex(event.phase));
    setFilesScanned(event.filesScanned ?? 0);
    setBytesFound(event.bytesFound ?? 0);
    if (typeof event.currentPath === 'string') setRecentPaths((paths) => pushRecentPath(paths, event.currentPath));
    const now = Date.now();
    if (shouldLogProgress(lastLogged.current, now, progress)) {
      lastLogged.current = now;
      sendFrontendLog('debug', 'scan.progress', 'Full scan progress', {
        runId,
        scanId: event.scanId,
        phase: event.phase,
        progress: event.progress,
        filesScanned: event.filesScanned,
        bytesFound: event.bytesFound,
        currentPath: event.currentPath ?? null,
      });
    }
  };

  const handleFinished = (runId: number, result: ScanResult) => {
    if (!accepts(runId, result.scanId)) return;
    setTarget(1);
    setBytesFound(result.totalCleanable ?? 0);
    const categories = result.categories ?? [];
    sendFrontendLog('info', 'scan.ui', 'Full scan finished event received', {
      runId,
      scanId: result.scanId,
      durationMs: result.durationMs,
      totalCleanable: result.totalCleanable,
      categoryCount: categories.length,
      categories: categories.map((c) => ({ id: c.id, size: c.size, count: c.count })),
    });
    // Deliberately not withdrawn on unmount: the user is taken to the results anyway.
    window.setTimeout(() => completeRef.current(result), FINISH_DELAY_MS);
  };

  const handleCancelled = (runId: number, event: ScanCancelledEvent) => {
    if (!accepts(runId, event.scanId)) return;
    followed.current = null;
    stopListening();
    setStatus('cancelled');
    setStartTime(null);
    setCancelled({ filesScanned: event.filesScanned, bytesFound: event.bytesFound, durationMs: event.durationMs });
    sendFrontendLog('info', 'scan.ui', 'Full scan cancelled', {
      runId,
      scanId: event.scanId,
      durationMs: event.durationMs,
      filesScanned: event.filesScanned,
      bytesFound: event.bytesFound,
    });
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

  const showRunning = (id: string | null, progress: number) => {
    setStatus('scanning');
    setTarget(progress);
    setShown(progress);
    setPhase(0);
    setFilesScanned(0);
    setBytesFound(0);
    setRecentPaths([]);
    setScanId(id);
    setStartTime(Date.now());
    setElapsed(0);
  };

  const failToFollow = (runId: number, err: unknown, message: string) => {
    if (runId !== run.current) return;
    const text = plainErrorText(err);
    sendFrontendLog('error', 'scan.ui', message, { runId, error: text });
    stopListening();
    setStatus('failed');
    setStartTime(null);
    setError(text);
  };

  const beginRun = () => {
    stopListening();
    const runId = ++run.current;
    followed.current = null;
    lastLogged.current = 0;
    setError(null);
    setPermission(null);
    setCancelled(null);
    return runId;
  };

  // A scan the native side already runs (the page was reloaded, or this view left and
  // came back) is followed, never started a second time.
  const adopt = async (known: RunningScan) => {
    const runId = beginRun();
    followed.current = known.scanId;
    sendFrontendLog('info', 'scan.ui', 'Following a running scan', { runId, scanId: known.scanId });
    showRunning(known.scanId, known.progress);
    try {
      if (!(await subscribe(runId))) return;
      // It may have ended before this view listened: then there is nothing to follow.
      if (runningScan()?.scanId !== known.scanId) {
        stopListening();
        run.current += 1;
        followed.current = null;
        setStatus('setup');
        setStartTime(null);
      }
    } catch (err) {
      failToFollow(runId, err, 'Full scan events could not be followed');
    }
  };

  const start = async () => {
    const known = runningScan();
    if (known) return adopt(known);
    const runId = beginRun();
    sendFrontendLog('info', 'scan.ui', 'Full scan start requested', { runId });
    setStatus('checking-permission');

    let state: PermissionState;
    try {
      state = await checkPermissions();
    } catch (err) {
      if (runId !== run.current) return;
      const text = plainErrorText(err);
      sendFrontendLog('error', 'scan.ui', 'Full scan permission check failed', { runId, error: text });
      setStatus('permission-required');
      setError(text);
      return;
    }
    if (runId !== run.current) return;
    setPermission(state);
    if (state.fullDiskAccess !== 'granted') {
      sendFrontendLog('warn', 'scan.ui', 'Full scan blocked by missing permission', {
        runId,
        fullDiskAccess: state.fullDiskAccess,
        blockedHints: (state.blockedHints ?? []).map((h) => h.id),
      });
      setStatus('permission-required');
      return;
    }

    showRunning(null, 0);
    try {
      if (!(await subscribe(runId))) return;
      const answer = await startScan();
      if (runId !== run.current) return;
      if (followed.current !== null && followed.current !== answer.scanId) return;
      followed.current = answer.scanId;
      setScanId(answer.scanId);
      sendFrontendLog('info', 'scan.ui', 'Full scan backend job accepted', { runId, scanId: answer.scanId });
    } catch (err) {
      failToFollow(runId, err, 'Full scan failed to start');
    }
  };

  useEffect(() => {
    const known = runningScan();
    if (known) void adopt(known);
    // Once, when the view opens; later scans are started or adopted by the user's click.
  }, []);

  const cancel = () => {
    const id = followed.current ?? scanId;
    if (!id || status === 'cancelling') return;
    const runId = run.current;
    setStatus('cancelling');
    setError(null);
    sendFrontendLog('info', 'scan.ui', 'Full scan cancel requested', { scanId: id });
    cancelScan(id).catch((err) => {
      if (runId !== run.current) return;
      setStatus('scanning');
      setError(plainErrorText(err));
    });
  };

  const checkAgain = () => {
    const runId = run.current;
    setStatus('checking-permission');
    setError(null);
    checkPermissions()
      .then((state) => {
        if (runId !== run.current) return;
        setPermission(state);
        setStatus(state.fullDiskAccess === 'granted' ? 'setup' : 'permission-required');
      })
      .catch((err) => {
        if (runId !== run.current) return;
        setStatus('permission-required');
        setError(plainErrorText(err));
      });
  };

  const running = status === 'scanning' || status === 'cancelling';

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

  if (running) {
    return (
      <ScanRunningScreen
        cancelling={status === 'cancelling'}
        error={error}
        scanId={scanId}
        elapsed={elapsed}
        shown={shown}
        phase={phase}
        filesScanned={filesScanned}
        bytesFound={bytesFound}
        recentPaths={recentPaths}
        onCancel={cancel}
      />
    );
  }
  return (
    <ScanSetupScreen
      status={status}
      error={error}
      permission={permission}
      cancelled={cancelled}
      onStart={() => void start()}
      onOpenSettings={() => void openSystemSettings('full-disk-access').catch(() => undefined)}
      onCheckAgain={checkAgain}
    />
  );
}
