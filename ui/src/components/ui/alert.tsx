import type { HTMLAttributes } from 'react';
import { cn } from './cn';

export type AlertVariant = 'default' | 'muted' | 'success' | 'error' | 'destructive';

const VARIANTS: Record<AlertVariant, string> = {
  default: 'border-hairline bg-card text-ink',
  muted: 'border-hairline bg-hover text-ink-2',
  success: 'border-[color-mix(in_srgb,var(--brand)_30%,transparent)] bg-[var(--wash-brand)] text-brand-deep',
  error: 'border-[color-mix(in_srgb,var(--risk-danger)_30%,transparent)] bg-[color-mix(in_srgb,var(--risk-danger)_8%,transparent)] text-danger',
  destructive: 'border-danger bg-danger text-white',
};

export function Alert({ variant = 'default', className, ...rest }: HTMLAttributes<HTMLDivElement> & { variant?: AlertVariant }) {
  return (
    <div
      role="alert"
      className={cn('rounded-[10px] border px-3 py-2 text-body leading-relaxed', VARIANTS[variant], className)}
      {...rest}
    />
  );
}
