// The first screen of a view that starts with one action: a large icon tile, the
// view's title, what the action does, and its button.
import type { ReactNode } from 'react';
import { Icon } from './Icon';
import { Button } from './ui/button';
import { LandingHeading } from './LandingHeading';

export function StartCard({
  view,
  icon,
  iconTone,
  title,
  body,
  cta,
  ctaIcon,
  onStart,
}: {
  view: string;
  icon: string;
  iconTone: string;
  title: ReactNode;
  body: ReactNode;
  cta: ReactNode;
  ctaIcon: string;
  onStart(): void;
}) {
  return (
    <div className="flex h-full items-center justify-center px-8" data-testid={`view-${view}`} data-screen="start">
      <div className="card flex max-w-[440px] flex-col items-center gap-3 px-10 py-10 text-center [animation:float-up_.3s_var(--ease-enter)]">
        <div className={`flex h-16 w-16 items-center justify-center rounded-[18px] ${iconTone}`}>
          <Icon name={icon} size={28} />
        </div>
        <LandingHeading className="m-0 mt-1 text-heading font-[740] tracking-[-0.02em]">{title}</LandingHeading>
        <p className="m-0 text-callout text-ink-2">{body}</p>
        <Button variant="primary" size="lg" className="mt-2" onClick={onStart} data-testid={`${view}-start`}>
          <Icon name={ctaIcon} size={15} />
          {cta}
        </Button>
      </div>
    </div>
  );
}
