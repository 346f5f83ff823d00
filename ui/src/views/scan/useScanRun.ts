// The scan view's life: checks Full Disk Access, starts the scan on the user's click
// (or follows one the native side already runs), cancels it, and hands the result on.
import { useEffect, useState } from 'react';
import { cancelScan, checkPermissions, startScan } from '@/lib/commands';
import { plainErrorText } from '@/lib/errors';
import { sendFrontendLog } from '@/lib/logger';
import type { PermissionState, ScanResult } from '@/lib/types';
import { runningScan, type RunningScan } from './runningScan';
import { logPermissionBlocked } from './scanLog';
import type { CancelledSummary, ScanStatus } from './scanStatus';
import { useScanFigures } from './useScanFigures';
import { useScanFollow } from './useScanFollow';

export function useScanRun(onComplete: (result: ScanResult) => void) {
  const [status, setStatus] = useState<ScanStatus>('setup');
  const [scanId, setScanId] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [permission, setPermission] = useState<PermissionState | null>(null);
  const [cancelled, setCancelled] = useState<CancelledSummary | null>(null);
  const figures = useScanFigures(status);
  const follow = useScanFollow({
    figures,
    onFollow: setScanId,
    onCancelled(summary) {
      setStatus('cancelled');
      figures.stopClock();
      setCancelled(summary);
    },
    onComplete,
  });
  const { run, followed } = follow;

  const showRunning = (id: string | null, progress: number) => {
    setStatus('scanning');
    figures.restart(progress);
    setScanId(id);
  };

  const failToFollow = (runId: number, err: unknown, message: string) => {
    if (runId !== run.current) return;
    const text = plainErrorText(err);
    sendFrontendLog('error', 'scan.ui', message, { runId, error: text });
    follow.stopListening();
    setStatus('failed');
    figures.stopClock();
    setError(text);
  };

  const beginRun = () => {
    const runId = follow.beginRun();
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
      if (!(await follow.subscribe(runId))) return;
      // It may have ended before this view listened: then there is nothing to follow.
      if (runningScan()?.scanId !== known.scanId) {
        follow.endRun();
        setStatus('setup');
        figures.stopClock();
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
      logPermissionBlocked(runId, state);
      setStatus('permission-required');
      return;
    }

    showRunning(null, 0);
    try {
      if (!(await follow.subscribe(runId))) return;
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
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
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

  return { status, scanId, error, permission, cancelled, figures: figures.figures, start, cancel, checkAgain };
}
