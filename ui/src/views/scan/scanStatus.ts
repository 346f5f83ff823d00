// The states of the scan view and what a cancelled scan reports.
export type ScanStatus =
  | 'setup'
  | 'checking-permission'
  | 'permission-required'
  | 'scanning'
  | 'cancelling'
  | 'cancelled'
  | 'failed';

export interface CancelledSummary {
  filesScanned: number;
  bytesFound: number;
  durationMs: number;
}

export function isRunningStatus(status: ScanStatus): boolean {
  return status === 'scanning' || status === 'cancelling';
}
