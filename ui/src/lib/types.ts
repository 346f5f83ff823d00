// Shapes of the native answers the page reads. Fields the page does not read are
// left open so later views can add them without touching every caller.

export type Safety = 'safe' | 'careful' | 'risky';
export type FullDiskAccessState = 'granted' | 'missing' | 'unknown';
export type CapabilityStatus = 'ready' | 'limited' | 'blocked' | 'unknown';

export interface StorageSegment {
  id: string;
  label: string;
  size: number;
  color: string;
}

export interface DiskUsage {
  total: number;
  used: number;
  free: number;
  breakdown: StorageSegment[];
}

export interface PermissionProbe {
  id: string;
  label: string;
  detail: string;
  path: string;
  required: boolean;
  status: 'readable' | 'denied' | 'not-found' | 'io-error' | string;
  error: string | null;
}

export interface PermissionHint {
  id: string;
  label: string;
  detail: string;
  path: string;
}

export interface PermissionState {
  fullDiskAccess: FullDiskAccessState;
  lastCheckedAt: string;
  blockedHints: PermissionHint[];
  probes: PermissionProbe[];
  capabilities: { fullScan: CapabilityStatus; deepClean: CapabilityStatus; appManagement: CapabilityStatus };
}

export interface ScanPermissionDiagnostics {
  skippedCount?: number;
  skippedPaths?: string[];
  fullDiskAccess?: FullDiskAccessState;
  [key: string]: unknown;
}

export interface CategorySummary {
  id: string;
  label: string;
  size: number;
  totalSize?: number;
  selectedSize?: number;
  count: number;
  safety: Safety | string;
}

export interface LastScanSummary {
  scanId: string;
  scannedAt: string;
  durationMs: number;
  totalCleanable: number;
  categorySummaries: CategorySummary[];
  permissionDiagnostics: ScanPermissionDiagnostics | null;
}

export interface CleanItemMeta {
  fileType: 'file' | 'directory' | 'symlink' | 'other' | string;
  modifiedAt: string | null;
  accessedAt: string | null;
  createdAt: string | null;
  isHidden: boolean;
  isSymlink: boolean;
  childCount: number | null;
  sampleChildren: string[];
}

export interface CleanItem {
  id: string;
  name: string;
  path: string;
  size: number;
  daysAgo: number;
  selected: boolean;
  safety: Safety | string;
  kind: string;
  removable?: boolean;
  app?: string | null;
  type?: string | null;
  stale?: boolean;
  copies?: number | null;
  reason?: string | null;
  meta?: CleanItemMeta | null;
  [key: string]: unknown;
}

export interface Category {
  id: string;
  label: string;
  icon: string;
  color: string;
  totalSize?: number;
  selectedSize?: number;
  size: number;
  count: number;
  safety: Safety | string;
  aiSummary: string;
  items: CleanItem[];
  [key: string]: unknown;
}

export interface ScanResult {
  scanId: string;
  scannedAt: string;
  durationMs: number;
  totalCleanable: number;
  categories: Category[];
  aiSummary?: string;
  permissionDiagnostics: ScanPermissionDiagnostics | null;
}

export interface AppSnapshot {
  disk: DiskUsage;
  permissions: PermissionState;
  prefs?: unknown;
  lastScan: LastScanSummary | null;
  zorvOverview?: null;
}

export interface ProblemReportResult {
  mailOpened?: boolean;
  supportEmail?: string;
  logPath?: string;
  message?: string;
  [key: string]: unknown;
}

export interface CleanProgressEvent {
  jobId?: string;
  progress?: number | null;
  failedCount: number;
  [key: string]: unknown;
}

/** Keys of a selection by category id: the ids of the selected items. */
export type PageSelection = Record<string, string[]>;
