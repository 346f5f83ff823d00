// Light, dark or following the system; kept in local storage and applied to the root.

export type AppearanceMode = 'system' | 'light' | 'dark';
export const APPEARANCE_STORAGE_KEY = 'pellacor-tarnel.appearance.mode';
export const APPEARANCE_EVENT = 'pellacor-tarnel:appearance-change';
const DARK_QUERY = '(prefers-color-scheme: dark)';

export function readAppearanceMode(): AppearanceMode {
  try {
    const stored = window.localStorage.getItem(APPEARANCE_STORAGE_KEY);
    if (stored === 'light' || stored === 'dark' || stored === 'system') return stored;
  } catch {
    // Unreadable storage means the system decides.
  }
  return 'system';
}

export function resolveAppearance(mode: AppearanceMode, systemDark: boolean): 'light' | 'dark' {
  return mode === 'dark' || (mode === 'system' && systemDark) ? 'dark' : 'light';
}

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia(DARK_QUERY).matches;
}

export function applyAppearance(mode: AppearanceMode = readAppearanceMode()): void {
  const resolved = resolveAppearance(mode, systemPrefersDark());
  const root = document.documentElement;
  root.classList.toggle('dark', resolved === 'dark');
  root.style.colorScheme = resolved;
}

export function setAppearanceMode(mode: AppearanceMode): void {
  try {
    window.localStorage.setItem(APPEARANCE_STORAGE_KEY, mode);
  } catch {
    // The choice then lasts for this page only.
  }
  applyAppearance(mode);
  window.dispatchEvent(new CustomEvent(APPEARANCE_EVENT, { detail: mode }));
}

/** Keeps the root in step with the stored mode; returns the function that stops it. */
export function installAppearanceWatcher(): () => void {
  applyAppearance();
  const media = typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null;
  const onSystem = () => {
    if (readAppearanceMode() === 'system') applyAppearance('system');
  };
  const onChange = () => applyAppearance();
  const onStorage = (event: StorageEvent) => {
    if (event.key === APPEARANCE_STORAGE_KEY) applyAppearance();
  };
  media?.addEventListener('change', onSystem);
  window.addEventListener(APPEARANCE_EVENT, onChange);
  window.addEventListener('storage', onStorage);
  return () => {
    media?.removeEventListener('change', onSystem);
    window.removeEventListener(APPEARANCE_EVENT, onChange);
    window.removeEventListener('storage', onStorage);
  };
}
