// The log lines the scan view writes about the permission check and the scan events it follows.
import { sendFrontendLog } from '@/lib/logger';
import type { PermissionState, ScanCancelledEvent, ScanProgressEvent, ScanResult } from '@/lib/types';

export function logScanProgress(runId: number, event: ScanProgressEvent): void {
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

export function logScanFinished(runId: number, result: ScanResult): void {
  const categories = result.categories ?? [];
  sendFrontendLog('info', 'scan.ui', 'Full scan finished event received', {
    runId,
    scanId: result.scanId,
    durationMs: result.durationMs,
    totalCleanable: result.totalCleanable,
    categoryCount: categories.length,
    categories: categories.map((c) => ({ id: c.id, size: c.size, count: c.count })),
  });
}

export function logScanCancelled(runId: number, event: ScanCancelledEvent): void {
  sendFrontendLog('info', 'scan.ui', 'Full scan cancelled', {
    runId,
    scanId: event.scanId,
    durationMs: event.durationMs,
    filesScanned: event.filesScanned,
    bytesFound: event.bytesFound,
  });
}

export function logPermissionBlocked(runId: number, state: PermissionState): void {
  sendFrontendLog('warn', 'scan.ui', 'Full scan blocked by missing permission', {
    runId,
    fullDiskAccess: state.fullDiskAccess,
    blockedHints: (state.blockedHints ?? []).map((h) => h.id),
  });
}
