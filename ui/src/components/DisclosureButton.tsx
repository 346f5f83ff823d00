// A disclosure header drawn as role="button": a click, Enter or Space toggles it. It
// holds text only; other controls sit beside it, never inside.
import type { ReactNode } from 'react';
import { disclosureKeyDown } from './disclosureKeys';
import { cn } from './ui/cn';

export function DisclosureButton({
  expanded,
  onToggle,
  className,
  children,
}: {
  expanded: boolean;
  onToggle(): void;
  className?: string;
  children: ReactNode;
}) {
  return (
    <div
      role="button"
      tabIndex={0}
      aria-expanded={expanded}
      className={cn('flex min-w-0 flex-1 cursor-pointer items-center', className)}
      onClick={onToggle}
      onKeyDown={disclosureKeyDown(onToggle)}
    >
      {children}
    </div>
  );
}
