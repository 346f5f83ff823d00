// A name or path that is cut with an ellipsis when its box is too narrow. The full text
// stays in the content, so it is the accessible name of what holds it, and is shown as a
// tooltip for the eye.
import type { HTMLAttributes } from 'react';
import { cn } from './ui/cn';

export function CutText({ text, className, children, ...rest }: { text: string } & HTMLAttributes<HTMLSpanElement>) {
  return (
    <span className={cn('truncate', className)} title={text} {...rest}>
      {children ?? text}
    </span>
  );
}
