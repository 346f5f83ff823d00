// The installed applications and the uninstall plan as the view reads them, and the
// view's rules: which apps are visible in which order, the default ticks, the tags and
// labels of a candidate.
import { isPermissionFailure } from '@/views/cleaning/cleanRequest';

export type AppSortKey = 'name' | 'size' | 'data';
export const APP_SORT_KEYS: readonly AppSortKey[] = ['name', 'size', 'data'];

export interface InstalledApp {
  path: string;
  displayName: string;
  bundleId: string;
  version: string;
  iconDataUrl: string | null;
  sizeBytes: number;
  bundleSizeBytes: number;
  dataBytes: number;
  dataPathCount: number;
  source: string;
}

export interface UninstallCandidate {
  id: string;
  kind: string;
  label: string;
  path: string;
  sizeBytes: number;
  risk: string;
  confidence: string;
  evidence: string[];
  reason: string;
  defaultSelected: boolean;
  requiresConfirmation: boolean;
  shared: boolean;
  protected: boolean;
  protectedReason: string | null;
  ruleId: string | null;
}

export interface UninstallItem {
  kind: string;
  label: string;
  path: string;
  sizeBytes: number;
}

export interface UninstallResult {
  removedItems: UninstallItem[];
  failedItems: { item: UninstallItem; error: string }[];
  freedBytes: number;
}

export function isAppSortKey(value: unknown): value is AppSortKey {
  return typeof value === 'string' && (APP_SORT_KEYS as readonly string[]).includes(value);
}

/** Search over name, bundle id and path; then the sort (stable: equal keys keep the list order). */
export function visibleApps(apps: readonly InstalledApp[], search: string, sort: AppSortKey): InstalledApp[] {
  const needle = search.trim().toLowerCase();
  const shown = needle
    ? apps.filter((app) => [app.displayName, app.bundleId, app.path].some((text) => text.toLowerCase().includes(needle)))
    : [...apps];
  if (sort === 'size') return shown.sort((a, b) => b.sizeBytes - a.sizeBytes);
  if (sort === 'data') return shown.sort((a, b) => b.dataBytes - a.dataBytes);
  return shown.sort((a, b) => a.displayName.localeCompare(b.displayName));
}

/** The visible app at the selected path, else the first visible one. */
export function shownApp(visible: readonly InstalledApp[], selectedPath: string | null): InstalledApp | null {
  return visible.find((app) => app.path === selectedPath) ?? visible[0] ?? null;
}

export function isRiskyCandidate(candidate: Pick<UninstallCandidate, 'risk'>): boolean {
  const risk = (candidate.risk ?? '').toLowerCase();
  return risk === 'high' || risk === 'risky';
}

export function isDefaultTick(candidate: UninstallCandidate): boolean {
  return candidate.defaultSelected && !candidate.protected && !candidate.shared && !isRiskyCandidate(candidate);
}

export function defaultTicks(candidates: readonly UninstallCandidate[]): string[] {
  return candidates.filter(isDefaultTick).map((c) => c.id);
}

export function toggleTick(ticks: readonly string[], candidate: UninstallCandidate): string[] {
  if (candidate.protected) return [...ticks];
  return ticks.includes(candidate.id) ? ticks.filter((id) => id !== candidate.id) : [...ticks, candidate.id];
}

export function tickedBytes(candidates: readonly UninstallCandidate[], ticks: readonly string[]): number {
  return candidates.filter((c) => ticks.includes(c.id)).reduce((sum, c) => sum + c.sizeBytes, 0);
}

/** A catalogue key, or the text as it came (prefixed "=" so the caller shows it as is). */
export function riskLabel(risk: string | null | undefined): { key: string } | { text: string } {
  const r = (risk ?? '').toLowerCase();
  if (r === 'safe' || r === 'low') return { key: 'safety.safe' };
  if (r === 'careful' || r === 'medium') return { key: 'safety.careful' };
  if (r === 'risky' || r === 'high') return { key: 'safety.risky' };
  return risk ? { text: risk } : { key: 'apps.risk.unknown' };
}

export function confidenceLabel(confidence: string | null | undefined): { key: string } | { text: string } {
  if (confidence === 'high' || confidence === 'medium' || confidence === 'low') return { key: `apps.confidence.${confidence}` };
  return confidence ? { text: confidence } : { key: 'apps.confidence.unknown' };
}

export function kindChip(candidate: Pick<UninstallCandidate, 'kind' | 'label'>): { key: string } | { text: string } {
  if (candidate.kind === 'bundle') return { key: 'apps.bundle' };
  return candidate.label ? { text: candidate.label } : { key: 'apps.relatedData' };
}

/** Unticked, not protected, and shared, risky or asking for confirmation. */
export function needsManualSelect(candidate: UninstallCandidate, ticked: boolean): boolean {
  return !ticked && !candidate.protected && (candidate.shared || isRiskyCandidate(candidate) || candidate.requiresConfirmation);
}

export function hasPermissionFailure(result: UninstallResult | null): boolean {
  return !!result && result.failedItems.some((f) => isPermissionFailure(f.error));
}

export function removedBundle(result: UninstallResult): boolean {
  return result.removedItems.some((item) => item.kind === 'bundle');
}
