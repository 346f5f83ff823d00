// The "scanning" view: the setup screen until a scan runs, then its progress.
import { openSystemSettings } from '@/lib/commands';
import type { ScanResult } from '@/lib/types';
import { ScanRunningScreen } from './ScanRunningScreen';
import { ScanSetupScreen } from './ScanSetupScreen';
import { isRunningStatus } from './scanStatus';
import { useScanRun } from './useScanRun';

export function ScanView({ onComplete }: { onComplete(result: ScanResult): void }) {
  const scan = useScanRun(onComplete);
  const { status, error, figures } = scan;

  if (isRunningStatus(status)) {
    return (
      <ScanRunningScreen
        cancelling={status === 'cancelling'}
        error={error}
        scanId={scan.scanId}
        elapsed={figures.elapsed}
        shown={figures.shown}
        phase={figures.phase}
        filesScanned={figures.filesScanned}
        bytesFound={figures.bytesFound}
        recentPaths={figures.recentPaths}
        onCancel={scan.cancel}
      />
    );
  }
  return (
    <ScanSetupScreen
      status={status}
      error={error}
      permission={scan.permission}
      cancelled={scan.cancelled}
      onStart={() => void scan.start()}
      onOpenSettings={() => void openSystemSettings('full-disk-access').catch(() => undefined)}
      onCheckAgain={scan.checkAgain}
    />
  );
}
