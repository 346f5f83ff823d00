// The page-wide one-click plan and ticks: they outlive the view, so coming back shows
// them at once without planning again.
import type { DeepCleanPlan } from './presetsModel';

let cachedPlan: DeepCleanPlan | null = null;
let cachedTicks: string[] = [];

export function readPresetsCache(): { plan: DeepCleanPlan | null; ticks: string[] } {
  return { plan: cachedPlan, ticks: cachedTicks };
}

export function writePresetsCache(plan: DeepCleanPlan | null, ticks: string[]): void {
  cachedPlan = plan;
  cachedTicks = ticks;
}

export function writeCachedTicks(ticks: string[]): void {
  cachedTicks = ticks;
}

export function clearPresetsCache(): void {
  cachedPlan = null;
  cachedTicks = [];
}
