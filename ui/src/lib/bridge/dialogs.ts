// Open, save, confirm and alert dialogs: the window's own through the native side, or
// the page's in-browser dialog host when the page runs in a browser.
import { invoke } from './invoke';
import type { Args } from './protocol';
import { isWindowShell } from './windowTransport';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export type BrowserDialogRequest =
  | { kind: 'save'; title?: string; defaultPath?: string; filters?: DialogFilter[] }
  | { kind: 'open'; title?: string; directory?: boolean; multiple?: boolean; defaultPath?: string }
  | { kind: 'confirm'; title?: string; message: string }
  | { kind: 'alert'; title?: string; message: string };

type Presenter = (request: BrowserDialogRequest) => Promise<unknown>;
let presenter: Presenter | null = null;

/** The page's in-browser dialog host registers itself here. */
export function setBrowserDialogPresenter(next: Presenter | null): void {
  presenter = next;
}

function present(request: BrowserDialogRequest): Promise<unknown> {
  if (!presenter) return Promise.resolve(null);
  return presenter(request);
}

export async function saveDialog(options: {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}): Promise<string | null> {
  if (isWindowShell()) {
    const args: Args = {};
    if (options.defaultPath !== undefined) args.defaultPath = options.defaultPath;
    if (options.title !== undefined) args.title = options.title;
    const path = await invoke<unknown>('plugin:dialog_save', args);
    return typeof path === 'string' && path !== '' ? path : null;
  }
  // A bare name would land in the server's working folder: it goes to the user's
  // Downloads (or home) folder instead, shown in full in the field.
  const folder = await invoke<unknown>('plugin:dialog_default_folder').catch(() => null);
  const base = typeof folder === 'string' && folder.startsWith('/') ? folder : null;
  const place = (name: string) => (base ? placeInFolder(base, name) : name);
  const defaultPath = options.defaultPath === undefined ? undefined : place(options.defaultPath);
  const path = await present({ kind: 'save', ...options, defaultPath });
  return typeof path === 'string' && path.trim() !== '' ? place(path.trim()) : null;
}

/** `name` joined to `folder` unless it is already absolute or starts at the home folder. */
export function placeInFolder(folder: string, name: string): string {
  if (name === '' || name.startsWith('/') || name === '~' || name.startsWith('~/')) return name;
  return `${folder.replace(/\/+$/, '')}/${name}`;
}

export async function openDialog(options: {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
}): Promise<string | string[] | null> {
  let answer: unknown;
  if (isWindowShell()) {
    const args: Args = {};
    if (options.directory !== undefined) args.directory = options.directory;
    if (options.multiple) args.multiple = true;
    if (options.title !== undefined) args.title = options.title;
    answer = await invoke<unknown>('plugin:dialog_open', args);
  } else {
    answer = await present({ kind: 'open', ...options });
  }
  const paths = (Array.isArray(answer) ? answer : [answer]).filter(
    (p): p is string => typeof p === 'string' && p.trim() !== '',
  );
  if (paths.length === 0) return null;
  return options.multiple ? paths : paths[0];
}

export async function confirmDialog(message: string, title?: string): Promise<boolean> {
  if (isWindowShell()) {
    const args: Args = { message };
    if (title !== undefined) args.title = title;
    return (await invoke<unknown>('plugin:dialog_confirm', args)) === true;
  }
  return (await present({ kind: 'confirm', message, title })) === true;
}

export async function alertDialog(message: string, title?: string): Promise<void> {
  if (isWindowShell()) {
    const args: Args = { message };
    if (title !== undefined) args.title = title;
    await invoke('plugin:dialog_alert', args);
    return;
  }
  await present({ kind: 'alert', message, title });
}
