// Keyboard for a disclosure header drawn as role="button": Enter or Space toggles it,
// keys pressed on controls inside it do not.
import type { KeyboardEvent } from 'react';

export function disclosureKeyDown(toggle: () => void) {
  return (event: KeyboardEvent<HTMLElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      toggle();
    }
  };
}
