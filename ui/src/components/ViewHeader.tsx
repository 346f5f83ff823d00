// The heading row of a full-page view: the title, an optional line under it and the
// view's own controls on the right. The title takes a lost focus when the view (or a
// new `screen` of it) replaces what held it.
import type { ReactNode } from 'react';
import { LandingHeading } from './LandingHeading';
import { cn } from './ui/cn';

export function ViewHeader({
  title,
  subtitle,
  subtitleClassName,
  subtitleTestId,
  topAligned = false,
  screen,
  children,
}: {
  title: ReactNode;
  subtitle?: ReactNode;
  subtitleClassName?: string;
  subtitleTestId?: string;
  /** Controls aligned with the title's top, the title block taking the free width. */
  topAligned?: boolean;
  screen?: unknown;
  children?: ReactNode;
}) {
  return (
    <header className={cn('flex flex-wrap', topAligned ? 'items-start gap-4' : 'items-center gap-3')}>
      <div className={cn('min-w-0', topAligned && 'flex-1')}>
        <LandingHeading className="m-0 text-heading-lg leading-tight font-[740] tracking-[-0.02em]" screen={screen}>
          {title}
        </LandingHeading>
        {subtitle !== undefined && (
          <p className={cn('m-0 mt-1 text-body', subtitleClassName ?? 'text-ink-2')} data-testid={subtitleTestId}>
            {subtitle}
          </p>
        )}
      </div>
      {children}
    </header>
  );
}
