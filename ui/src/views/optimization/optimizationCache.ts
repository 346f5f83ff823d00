// The page-wide deep assessment: the last report and the request in flight outlive the
// view, so coming back shows the report at once and joins a request still running.
import { planDeepSystemOptimization } from '@/lib/commands';
import type { SystemOptimizationReport } from './optimizationModel';

let cachedReport: SystemOptimizationReport | null = null;
let inFlight: Promise<SystemOptimizationReport> | null = null;

export function readCachedReport(): SystemOptimizationReport | null {
  return cachedReport;
}

/**
 * Without force: the cached report, else the request already running, else a new one.
 * With force: always a new request. A settled report is cached even when no view waits.
 */
export function fetchOptimizationReport(
  force: boolean,
  request: () => Promise<SystemOptimizationReport> = () => planDeepSystemOptimization<SystemOptimizationReport>(),
): Promise<SystemOptimizationReport> {
  if (!force && cachedReport) return Promise.resolve(cachedReport);
  if (!force && inFlight) return inFlight;
  const started = request().then((report) => {
    cachedReport = report;
    return report;
  });
  inFlight = started;
  const settle = () => {
    if (inFlight === started) inFlight = null;
  };
  started.then(settle, settle);
  return started;
}

/** For tests: forget the report and the request. */
export function resetOptimizationCache(): void {
  cachedReport = null;
  inFlight = null;
}
