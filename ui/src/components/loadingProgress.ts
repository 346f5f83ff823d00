// The simulated progress of a loading card: fast at first, settling below 92 %.
export const LOADING_START = 0.06;
export const LOADING_CAP = 0.92;
export const LOADING_TICK_MS = 240;

export function nextLoadingProgress(progress: number): number {
  if (progress >= LOADING_CAP) return progress;
  return Math.min(LOADING_CAP, progress + Math.max(0.012, (LOADING_CAP - progress) * 0.08));
}

export function loadingStep(steps: string[], progress: number): string {
  if (steps.length === 0) return '';
  return steps[Math.min(steps.length - 1, Math.floor(progress * steps.length))];
}
