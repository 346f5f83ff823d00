import { forwardRef, type InputHTMLAttributes } from 'react';
import { cn } from './cn';

export const Input = forwardRef<HTMLInputElement, InputHTMLAttributes<HTMLInputElement>>(function Input(
  { className, type = 'text', ...rest },
  ref,
) {
  return (
    <input
      ref={ref}
      type={type}
      className={cn(
        'h-8 w-full rounded-[var(--radius-control)] border border-hairline bg-card px-2.5 text-body text-ink outline-none transition-shadow placeholder:text-ink-3 focus:border-brand focus:shadow-[0_0_0_3px_color-mix(in_srgb,var(--brand)_18%,transparent)] disabled:opacity-50',
        className,
      )}
      {...rest}
    />
  );
});
