// One subscription per native event; each resolves with its unsubscribe function.
import { latestEvent, listen, type Unsubscribe } from './bridge';
import type { AiAnalysisProgressEvent, CleanProgressEvent, ScanCancelledEvent, ScanProgressEvent, ScanResult } from './types';

type Handler<T> = (payload: T) => void;
const on =
  <T>(name: string) =>
  (handler: Handler<T>): Promise<Unsubscribe> =>
    listen(name, (payload) => handler(payload as T));

export const onScanProgress = on<ScanProgressEvent>('scan-progress');
export const onScanFinished = on<ScanResult>('scan-finished');
export const onScanCancelled = on<ScanCancelledEvent>('scan-cancelled');
export const onAiAnalysisProgress = on<AiAnalysisProgressEvent>('ai-analysis-progress');
/** The newest "ai-analysis-progress" the page received, which may predate the view asking. */
export const latestAiAnalysisProgress = () => (latestEvent('ai-analysis-progress') as AiAnalysisProgressEvent | undefined) ?? null;
export const onCleanProgress = on<CleanProgressEvent>('clean-progress');
export const onDeepCleanProgress = on<CleanProgressEvent>('deep-clean-progress');
export const onMenuSettings = on<null>('menu:settings');
export const onMenuNewScan = on<null>('menu:new-scan');
export const onMenuDashboard = on<null>('menu:dashboard');
export const onMenuAbout = on<null>('menu:about');
export const onMenuFeedback = on<null>('menu:feedback');
