// The cleaning view's centred column, shared by its screens.
import type { ReactNode } from 'react';
import { openSystemSettings } from '@/lib/commands';

export function Centered({ testId, children }: { testId: string; children: ReactNode }) {
  return (
    <div className="scroll h-full" data-testid="view-cleaning">
      <div className="flex min-h-full flex-col items-center justify-center px-8 py-10 text-center" data-testid={testId}>
        {children}
      </div>
    </div>
  );
}

export const openFullDiskAccess = () => void openSystemSettings('full-disk-access').catch(() => undefined);
