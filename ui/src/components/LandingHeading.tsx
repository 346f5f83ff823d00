// A view's heading that takes the focus when the view (or a new `screen` of it)
// replaced the element that held it, so the focus does not fall to the page body.
import type { HTMLAttributes } from 'react';
import { useFocusLanding } from '@/lib/focusLanding';
import { cn } from './ui/cn';

export function LandingHeading({
  level = 1,
  screen,
  className,
  ...rest
}: HTMLAttributes<HTMLHeadingElement> & { level?: 1 | 2; screen?: unknown }) {
  const landing = useFocusLanding<HTMLHeadingElement>(screen);
  const Tag = level === 1 ? 'h1' : 'h2';
  // Reached by script only, never by Tab: no focus ring on a text.
  return <Tag ref={landing} tabIndex={-1} className={cn(className, 'outline-none')} data-view-title {...rest} />;
}
