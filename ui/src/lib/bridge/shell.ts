// What the page asks of the shell around it: the version, and outside links opened
// with the default handler.
import { PAGE_VERSION } from '../version';
import { invoke } from './invoke';
import { isWindowShell } from './windowTransport';

export async function appVersion(): Promise<string> {
  if (!isWindowShell()) return PAGE_VERSION;
  const version = await invoke<unknown>('plugin:version');
  if (typeof version !== 'string') throw 'invalid version';
  return version;
}

const EXTERNAL_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

/** Whether a link may leave the page for the default handler. */
export function isExternalUrlAllowed(url: string): boolean {
  try {
    return EXTERNAL_SCHEMES.has(new URL(url).protocol);
  } catch {
    return false;
  }
}

/** Opens a fixed outside address with the default handler; never navigates the page. */
export async function openExternal(url: string): Promise<void> {
  if (!isExternalUrlAllowed(url)) throw `refused to open ${url}`;
  if (isWindowShell()) {
    await invoke('plugin:open_url', { url });
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
