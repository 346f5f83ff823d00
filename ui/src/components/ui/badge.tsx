import type { HTMLAttributes } from 'react';
import { cn } from './cn';

export type BadgeVariant = 'default' | 'success' | 'muted' | 'secondary' | 'destructive' | 'outline';

const VARIANTS: Record<BadgeVariant, string> = {
  default: 'bg-[var(--wash-brand)] text-brand-deep',
  success: 'bg-[color-mix(in_srgb,var(--safe)_16%,transparent)] text-safe-ink',
  muted: 'bg-hover text-ink-3',
  secondary: 'bg-hover text-ink-2',
  destructive: 'bg-[color-mix(in_srgb,var(--risk-danger)_14%,transparent)] text-danger',
  outline: 'border border-hairline bg-transparent text-ink-2',
};

export function Badge({ variant = 'default', className, ...rest }: HTMLAttributes<HTMLSpanElement> & { variant?: BadgeVariant }) {
  return (
    <span
      className={cn(
        'inline-flex items-center gap-1 rounded-full px-2 py-[2px] text-caption font-semibold whitespace-nowrap',
        VARIANTS[variant],
        className,
      )}
      {...rest}
    />
  );
}
