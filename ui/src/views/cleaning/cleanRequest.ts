// The page-wide clean request: one `clean_items` call per clean, shared by every
// mounting of the cleaning view for the same item list, and the pure steps of
// following its progress.
import type { Unsubscribe } from '@/lib/bridge';
import type { CleanProgressEvent } from '@/lib/types';

export interface CleanRequest {
  key: string;
  promise: Promise<unknown>;
  completed: boolean;
  jobId: string | null;
  /** The latest event of the job, kept while no view may be watching. */
  lastEvent: CleanProgressEvent | null;
  /** Filters events to this job; the first event before the answer fixes the job. */
  accept(event: CleanProgressEvent): boolean;
  stopRecording(): void;
}

export interface CleanDeps {
  send(itemIds: string[]): Promise<{ jobId?: string } | null>;
  listen(handler: (event: CleanProgressEvent) => void): Promise<Unsubscribe>;
}

let inFlight: CleanRequest | null = null;

export function cleanKey(itemIds: string[]): string {
  return itemIds.join('\u0000');
}

/** The running request for these ids, or a new one that sends `clean_items` once. */
export function obtainCleanRequest(itemIds: string[], deps: CleanDeps): CleanRequest {
  const key = cleanKey(itemIds);
  if (inFlight && inFlight.key === key && !inFlight.completed) return inFlight;
  inFlight?.stopRecording();

  let stop: Unsubscribe | null = null;
  let stopped = false;
  const request: CleanRequest = {
    key,
    promise: Promise.resolve(null),
    completed: false,
    jobId: null,
    lastEvent: null,
    accept(event) {
      const id = typeof event?.jobId === 'string' ? event.jobId : null;
      if (request.jobId !== null) {
        if (id !== request.jobId) return false;
      } else if (id !== null) {
        request.jobId = id;
      }
      request.lastEvent = event;
      return true;
    },
    stopRecording() {
      stopped = true;
      stop?.();
      stop = null;
    },
  };
  deps
    .listen((event) => void request.accept(event))
    .then((unsubscribe) => (stopped ? unsubscribe() : (stop = unsubscribe)))
    .catch(() => undefined);
  request.promise = deps.send(itemIds).then((answer) => {
    if (answer && typeof answer.jobId === 'string') request.jobId = answer.jobId;
    return answer;
  });
  request.promise.catch(() => {
    request.stopRecording();
    if (inFlight === request) inFlight = null;
  });
  inFlight = request;
  return request;
}

export function completeCleanRequest(request: CleanRequest): void {
  request.completed = true;
  request.stopRecording();
  if (inFlight === request) inFlight = null;
}

/** For tests: forget the page-wide request. */
export function resetCleanRequest(): void {
  inFlight?.stopRecording();
  inFlight = null;
}

export interface CleanProgressView {
  progress: number;
  phase: string;
  currentPath: string | null;
  cleanedBytes: number;
  failedCount: number;
  lastFailureReason: string;
}

export const FINAL_PHASE = '完成';

export function progressView(event: CleanProgressEvent): CleanProgressView {
  const raw = typeof event.progress === 'number' && Number.isFinite(event.progress) ? event.progress : 0;
  return {
    progress: Math.min(1, Math.max(0, raw)),
    phase: typeof event.phase === 'string' && event.phase !== '' ? event.phase : 'running',
    currentPath: typeof event.currentPath === 'string' ? event.currentPath : null,
    cleanedBytes: event.cleanedBytes ?? 0,
    failedCount: event.failedCount ?? 0,
    lastFailureReason: typeof event.lastFailureReason === 'string' ? event.lastFailureReason : '',
  };
}

export function isFinalProgress(view: CleanProgressView): boolean {
  return view.progress >= 1 || view.phase === FINAL_PHASE;
}

/** The catalogue key of a phase the view names itself, or null to show the phase as sent. */
export function phaseKey(phase: string): string | null {
  if (phase === 'prepare') return 'cleaning.phase.prepare';
  if (phase === 'running') return 'cleaning.phase.running';
  if (phase === FINAL_PHASE) return 'cleaning.phase.done';
  return null;
}

/** Whether a failure reason says the system refused permission. */
export type CleanOutcome = 'done' | 'partial' | 'failed';

/** How a finished clean went: nothing failed, some failed, or every item failed. */
export function cleanOutcome(failedCount: number, itemCount: number): CleanOutcome {
  if (failedCount <= 0) return 'done';
  return failedCount >= itemCount ? 'failed' : 'partial';
}

export function isPermissionFailure(reason: string | null | undefined): boolean {
  if (typeof reason !== 'string' || reason === '') return false;
  const lower = reason.toLowerCase();
  return (
    lower.includes('permission denied') ||
    lower.includes('operation not permitted') ||
    lower.includes('os error 1') ||
    lower.includes('os error 13') ||
    reason.includes('权限') ||
    reason.includes('不允许')
  );
}

/**
 * One mounting's following of a clean: subscribe first and, once the subscription is
 * live (the event stream is open, so no event of the new job can be missed), obtain
 * the page-wide request (sending `clean_items` only when no request for these ids
 * runs) and pass on its events. Returns the function that stops following; the
 * native job goes on.
 */
export function followClean(
  itemIds: string[],
  deps: CleanDeps,
  handlers: {
    onEvent(event: CleanProgressEvent, request: CleanRequest): void;
    onStartFailed(err: unknown): void;
    onListenFailed(): void;
  },
): () => void {
  let live = true;
  let stop: Unsubscribe | null = null;
  let request: CleanRequest | null = null;
  deps
    .listen((event) => {
      if (live && request && request.accept(event)) handlers.onEvent(event, request);
    })
    .then((unsubscribe) => {
      if (!live) return unsubscribe();
      stop = unsubscribe;
      const current = obtainCleanRequest(itemIds, deps);
      request = current;
      // A clean that ran on while no view watched may already be over.
      if (current.lastEvent) handlers.onEvent(current.lastEvent, current);
      current.promise.catch((err) => live && handlers.onStartFailed(err));
    })
    .catch(() => live && handlers.onListenFailed());
  return () => {
    live = false;
    stop?.();
  };
}
