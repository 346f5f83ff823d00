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
  permissionDeniedCount?: number;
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
  phase?: string;
  currentPath?: string | null;
  cleanedBytes?: number;
  failedCount: number;
  lastFailureReason?: string | null;
  [key: string]: unknown;
}

/** The selection by category id: the keys of the selected items (see app/selection). */
export type PageSelection = Record<string, string[]>;

export interface ScanProgressEvent {
  scanId: string;
  phase: string;
  progress: number | null;
  filesScanned: number;
  bytesFound: number;
  currentPath: string | null;
}

export interface ScanCancelledEvent {
  scanId: string;
  filesScanned: number;
  bytesFound: number;
  durationMs: number;
}

export interface AiRecommendationItem {
  itemId: string;
  label: string;
  size: number;
  safety: string;
  reason: string;
}

export interface AiAnalysisResult {
  summary: string;
  recommendedItemIds: string[];
  excludedItemIds: string[];
  riskWarnings: string[];
  reasoning: string[];
  targetFreedBytes: number;
  requiresUserReview: boolean;
  items: AiRecommendationItem[];
}

export interface AiAnalysisProgressEvent {
  scanId: string;
  status: 'analyzing' | 'batch-finished' | 'finished' | 'fallback' | 'error' | string;
  categoryId: string | null;
  categoryLabel: string | null;
  completedBatches: number;
  totalBatches: number | null;
  result: AiAnalysisResult | null;
  message: string | null;
}

export type ItemRecommendation = 'safe-to-clean' | 'review-first' | 'do-not-clean';

export interface AiItemAnalysisResult {
  itemId: string;
  source: 'ai' | 'local' | string;
  summary: string;
  recommendation: ItemRecommendation | string;
  confidence: number;
  reasons: string[];
  warnings: string[];
  privacyNote: string;
}

export interface AiProviderConfig {
  id: string;
  name: string;
  baseUrl: string;
  apiKey: string;
  model: string;
}

/** The members of the preferences record the scan views read. */
export interface AiPrefs {
  aiProviders?: AiProviderConfig[];
  selectedAiProviderId?: string;
  [key: string]: unknown;
}
