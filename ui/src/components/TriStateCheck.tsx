import type { MouseEvent } from 'react';
import { cn } from './ui/cn';
import { Icon } from './Icon';

export type TriState = 'checked' | 'partial' | 'unchecked';

export function TriStateCheck({
  state,
  onClick,
  disabled,
  label,
}: {
  state: TriState;
  onClick?: () => void;
  disabled?: boolean;
  label?: string;
}) {
  const handle = (event: MouseEvent) => {
    // The check box sits inside clickable rows: only the box toggles.
    event.stopPropagation();
    if (!disabled) onClick?.();
  };
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={state === 'checked' ? true : state === 'partial' ? 'mixed' : false}
      aria-label={label}
      disabled={disabled}
      onClick={handle}
      className={cn('check', state === 'checked' && 'checked', state === 'partial' && 'partial')}
    >
      {state === 'checked' && <Icon name="check" size={11} color="#fff" />}
      {state === 'partial' && <Icon name="minus" size={11} color="#fff" />}
    </button>
  );
}
