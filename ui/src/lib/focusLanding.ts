// Where the focus goes when the element holding it leaves the page: a view or screen
// that replaces another would otherwise drop it to the page body, and keyboard and
// screen-reader users would start again from the top.
import { useEffect, useRef, type RefObject } from 'react';

// The page-wide focus history: whether anything on the page has held the focus yet.
const focusHistory = { seen: false };

/** Follows the focus from now on; the returned function stops it. */
export function watchFocus(): () => void {
  const onFocusIn = () => {
    focusHistory.seen = true;
  };
  document.addEventListener('focusin', onFocusIn);
  return () => document.removeEventListener('focusin', onFocusIn);
}

/**
 * True when the focus fell to the page body after something held it. A page that was
 * just opened has had no focus yet and keeps it where the browser put it.
 */
export function focusWasLost(): boolean {
  const active = document.activeElement;
  const onBody = active === null || active === document.body || active === document.documentElement;
  return onBody && focusHistory.seen;
}

/** Gives `target` the focus when the focus was lost; true when it did. */
export function landFocus(target: HTMLElement | null | undefined): boolean {
  if (!target || !target.isConnected || !focusWasLost()) return false;
  target.focus({ preventScroll: true });
  return document.activeElement === target;
}

/**
 * A ref for the element (a heading with tabIndex -1, or a region) that takes a lost
 * focus when it is shown and each time `screen` changes.
 */
export function useFocusLanding<T extends HTMLElement>(screen: unknown = null): RefObject<T | null> {
  const ref = useRef<T | null>(null);
  useEffect(() => {
    landFocus(ref.current);
  }, [screen]);
  return ref;
}
