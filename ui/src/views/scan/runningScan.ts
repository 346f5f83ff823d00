// A scan the native side is running, learnt from its events by the page as a whole:
// after a reload (or leaving the scan view) home shows it, and the scan view follows
// it instead of starting a second scan beside it.
import { useSyncExternalStore } from 'react';
import type { Unsubscribe } from '@/lib/bridge';
import { onScanCancelled, onScanFinished, onScanProgress } from '@/lib/events';
import { clampProgress } from './scanProgress';

export interface RunningScan {
  scanId: string;
  progress: number;
}

export type ScanEventKind = 'progress' | 'finished' | 'cancelled';

/** The running scan after one event: progress starts or updates it; its end clears it. */
export function nextRunningScan(
  current: RunningScan | null,
  kind: ScanEventKind,
  scanId: unknown,
  progress?: unknown,
): RunningScan | null {
  if (typeof scanId !== 'string' || scanId === '') return current;
  if (kind !== 'progress') return current?.scanId === scanId ? null : current;
  return { scanId, progress: clampProgress(progress) };
}

let current: RunningScan | null = null;
const watchers = new Set<() => void>();

function note(kind: ScanEventKind, scanId: unknown, progress?: unknown): void {
  const next = nextRunningScan(current, kind, scanId, progress);
  if (next === current) return;
  current = next;
  watchers.forEach((w) => w());
}

export function runningScan(): RunningScan | null {
  return current;
}

function subscribe(watcher: () => void): () => void {
  watchers.add(watcher);
  return () => watchers.delete(watcher);
}

export function useRunningScan(): RunningScan | null {
  return useSyncExternalStore(subscribe, runningScan);
}

/** Follows every scan's events for the page's lifetime; answers the unsubscribe. */
export function watchRunningScans(): () => void {
  let live = true;
  const stops: Unsubscribe[] = [];
  const keep = (subscription: Promise<Unsubscribe>) =>
    subscription.then((stop) => (live ? stops.push(stop) : stop())).catch(() => undefined);
  keep(onScanProgress((e) => note('progress', e?.scanId, e?.progress)));
  keep(onScanFinished((e) => note('finished', e?.scanId)));
  keep(onScanCancelled((e) => note('cancelled', e?.scanId)));
  return () => {
    live = false;
    stops.forEach((stop) => stop());
  };
}
