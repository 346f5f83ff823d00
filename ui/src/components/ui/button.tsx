import { forwardRef, type ButtonHTMLAttributes } from 'react';
import { cn } from './cn';

export type ButtonVariant =
  | 'default'
  | 'primary'
  | 'secondary'
  | 'outline'
  | 'ghost'
  | 'destructive'
  | 'danger'
  | 'link';
export type ButtonSize = 'default' | 'xs' | 'sm' | 'lg' | 'icon' | 'icon-sm' | 'icon-xs';

const VARIANTS: Record<ButtonVariant, string> = {
  default: 'bg-ink text-page hover:opacity-90',
  primary: 'btn-primary',
  secondary: 'btn-ghost',
  outline: 'btn-outline',
  ghost: 'bg-transparent text-ink-2 hover:bg-hover hover:text-ink',
  destructive: 'bg-danger text-white',
  danger: 'btn-danger',
  link: 'bg-transparent text-brand-deep underline-offset-4 hover:underline !h-auto !px-0 !shadow-none',
};

const SIZES: Record<ButtonSize, string> = {
  default: '',
  xs: '!h-6 !px-2.5 !text-caption',
  sm: '!h-7 !px-3 !text-small',
  lg: '!h-10 !px-5 !text-subhead',
  icon: '!h-8 !w-8 !p-0',
  'icon-sm': '!h-7 !w-7 !p-0',
  'icon-xs': '!h-6 !w-6 !p-0',
};

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  loading?: boolean;
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = 'default', size = 'default', loading = false, className, disabled, type = 'button', ...rest },
  ref,
) {
  return (
    <button
      ref={ref}
      type={type}
      disabled={disabled || loading}
      aria-busy={loading || undefined}
      className={cn('btn', VARIANTS[variant], SIZES[size], loading && 'ui-button-loading', className)}
      {...rest}
    />
  );
});
