// The pure steps of the full scan view: phases, the eased progress figure, the
// recent paths and the scan an event belongs to.

export const SCAN_PIPELINE = [
  'filesystem',
  'system-cache',
  'app-cache',
  'large-files',
  'dev-data',
  'app-leftover',
  'mail',
  'done',
] as const;

export const RECENT_PATH_LIMIT = 8;
export const EASE_TICK_MS = 80;
export const ELAPSED_TICK_MS = 250;
export const PROGRESS_LOG_INTERVAL_MS = 2000;
export const FINISH_DELAY_MS = 500;

/** Position of a reported phase in the pipeline; unknown phases count as the first. */
export function phaseIndex(phase: unknown): number {
  const index = SCAN_PIPELINE.indexOf(phase as (typeof SCAN_PIPELINE)[number]);
  return index < 0 ? 0 : index;
}

export function clampProgress(value: unknown): number {
  const n = typeof value === 'number' && Number.isFinite(value) ? value : 0;
  return Math.min(1, Math.max(0, n));
}

/** One easing tick: moves towards the target and never backwards. */
export function easeStep(shown: number, target: number): number {
  const goal = Math.max(shown, target);
  const next = shown + (goal - shown) * 0.22;
  return goal - next < 0.002 ? goal : next;
}

export function pushRecentPath(paths: string[], path: string | null | undefined): string[] {
  if (typeof path !== 'string') return paths;
  return [...paths, path].slice(-RECENT_PATH_LIMIT);
}

/** Opacity of a recent path: the oldest faint, the newest nearly solid. */
export function recentPathOpacity(position: number, count: number): number {
  return 0.35 + (position / Math.max(1, count)) * 0.65;
}

export function elapsedSeconds(start: number, now: number): number {
  return Math.max(0, Math.floor((now - start) / 1000));
}

export function shouldLogProgress(lastLogged: number, now: number, progress: number): boolean {
  return progress >= 1 || now - lastLogged > PROGRESS_LOG_INTERVAL_MS;
}

/**
 * Whether an event belongs to the followed scan. With no followed scan yet the
 * event is accepted and its scan becomes the followed one.
 */
export function acceptScanEvent(followed: string | null, eventScanId: unknown): { accept: boolean; followed: string | null } {
  const id = typeof eventScanId === 'string' ? eventScanId : null;
  if (followed === null) return { accept: true, followed: id };
  return { accept: id === followed, followed };
}
