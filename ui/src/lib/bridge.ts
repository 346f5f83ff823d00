// The page's only door to the native side. It hides which transport carries the
// calls: the desktop window's script message handler, or the loopback server's HTTP
// API when the page runs in a browser. Every rejection is a plain string, as the
// native side words it.

export type Args = Record<string, unknown>;
export type EventHandler = (payload: unknown) => void;
export type Unsubscribe = () => void;

export const BROWSER_VERSION = '0.7.3';
const TOKEN_STORAGE_KEY = 'pellacor-tarnel.serve-token';

interface Transport {
  invoke(cmd: string, args: Args): Promise<unknown>;
  startEvents(): void;
}

type CannedAnswer =
  | { value: unknown }
  | { error: string }
  | { hold: true }
  | ((args: Args) => unknown);

declare global {
  interface Window {
    __PELLACOR_WINDOW__?: boolean;
    __pellacorReceive?: (text: string) => void;
    __PELLACOR_CANNED__?: Record<string, CannedAnswer>;
    __PELLACOR_CALLS__?: { cmd: string; args: Args }[];
    __PELLACOR_EMIT__?: (name: string, payload: unknown) => void;
    webkit?: { messageHandlers?: { pellacor?: { postMessage(text: string): void } } };
  }
}

// ---------------------------------------------------------------- event fan-out

const listeners = new Map<string, Set<EventHandler>>();

function dispatchEvent(name: string, payload: unknown): void {
  const set = listeners.get(name);
  if (!set) return;
  for (const handler of [...set]) {
    try {
      handler(payload);
    } catch (err) {
      console.error(err);
    }
  }
}

export function rejectionText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  try {
    return JSON.stringify(err) ?? String(err);
  } catch {
    return String(err);
  }
}

// ------------------------------------------------------------- window transport

function makeWindowTransport(): Transport {
  let nextId = 1;
  const pending = new Map<number, { resolve(v: unknown): void; reject(e: string): void }>();

  // The native side calls this with the envelope as one JSON text argument.
  window.__pellacorReceive = (text: string) => {
    let envelope: { id?: number; ok?: boolean; value?: unknown; error?: unknown; event?: string; payload?: unknown };
    try {
      envelope = JSON.parse(text);
    } catch {
      return;
    }
    if (typeof envelope.event === 'string') {
      dispatchEvent(envelope.event, envelope.payload ?? null);
      return;
    }
    if (typeof envelope.id !== 'number') return;
    const waiter = pending.get(envelope.id);
    if (!waiter) return;
    pending.delete(envelope.id);
    if (envelope.ok) waiter.resolve(envelope.value ?? null);
    else waiter.reject(rejectionText(envelope.error ?? ''));
  };

  return {
    invoke(cmd, args) {
      return new Promise((resolve, reject) => {
        const handler = window.webkit?.messageHandlers?.pellacor;
        if (!handler) {
          reject('native bridge is not available');
          return;
        }
        const id = nextId++;
        pending.set(id, { resolve, reject });
        try {
          handler.postMessage(JSON.stringify({ id, cmd, args }));
        } catch (err) {
          pending.delete(id);
          reject(rejectionText(err));
        }
      });
    },
    startEvents() {
      // Events arrive through __pellacorReceive; nothing to open.
    },
  };
}

// ------------------------------------------------------------ browser transport

function readServeToken(): string {
  let token = '';
  const match = /(?:^#|&)token=([^&]*)/.exec(window.location.hash);
  if (match) {
    token = decodeURIComponent(match[1]);
    try {
      sessionStorage.setItem(TOKEN_STORAGE_KEY, token);
    } catch {
      // Without session storage a reload needs the address with the token again.
    }
    // Keep the token out of the address bar, history and anything copied from it.
    try {
      history.replaceState(null, '', window.location.pathname + window.location.search);
    } catch {
      // Not fatal.
    }
  } else {
    try {
      token = sessionStorage.getItem(TOKEN_STORAGE_KEY) ?? '';
    } catch {
      token = '';
    }
  }
  return token;
}

function parseEventBlock(block: string): { name: string; data: string } | null {
  let name = 'message';
  const data: string[] = [];
  for (const rawLine of block.split('\n')) {
    const line = rawLine.endsWith('\r') ? rawLine.slice(0, -1) : rawLine;
    if (line === '' || line.startsWith(':')) continue;
    const colon = line.indexOf(':');
    const field = colon < 0 ? line : line.slice(0, colon);
    let value = colon < 0 ? '' : line.slice(colon + 1);
    if (value.startsWith(' ')) value = value.slice(1);
    if (field === 'event') name = value;
    else if (field === 'data') data.push(value);
  }
  if (data.length === 0) return null;
  return { name, data: data.join('\n') };
}

/** Splits a text/event-stream buffer into whole event blocks and the unfinished rest. */
export function splitEventStream(buffer: string): { blocks: string[]; rest: string } {
  // CR LF, CR and LF each end a line. A CR at the very end may be the first half of a
  // CR LF still on its way, so it waits with the rest: where the stream happens to be
  // cut never changes what is read.
  const held = buffer.endsWith('\r') ? '\r' : '';
  const normalized = buffer.slice(0, buffer.length - held.length).replace(/\r\n?/g, '\n');
  const parts = normalized.split('\n\n');
  const rest = (parts.pop() ?? '') + held;
  return { blocks: parts, rest };
}

export function parseEventBlocks(blocks: string[]): { name: string; payload: unknown }[] {
  const out: { name: string; payload: unknown }[] = [];
  for (const block of blocks) {
    const parsed = parseEventBlock(block);
    if (!parsed) continue;
    let payload: unknown = null;
    try {
      payload = JSON.parse(parsed.data);
    } catch {
      payload = parsed.data;
    }
    out.push({ name: parsed.name, payload });
  }
  return out;
}

export type StreamEvent = { name: string; payload: unknown };

/** Adds one piece of the stream, cut anywhere, to the unfinished rest before it. */
export function takeEvents(rest: string, piece: string): { events: StreamEvent[]; rest: string } {
  const split = splitEventStream(rest + piece);
  return { events: parseEventBlocks(split.blocks), rest: split.rest };
}

function makeBrowserTransport(): Transport {
  const token = readServeToken();
  const authHeaders = { Authorization: `Bearer ${token}` };
  let eventsStarted = false;

  async function readEvents(): Promise<void> {
    const response = await fetch('/api/events', { headers: authHeaders, cache: 'no-store' });
    if (!response.ok || !response.body) throw new Error(`events: HTTP ${response.status}`);
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    let buffer = '';
    for (;;) {
      const { value, done } = await reader.read();
      if (done) return;
      const { events, rest } = takeEvents(buffer, decoder.decode(value, { stream: true }));
      buffer = rest;
      for (const event of events) dispatchEvent(event.name, event.payload);
    }
  }

  async function eventLoop(): Promise<void> {
    let delay = 500;
    for (;;) {
      const started = Date.now();
      try {
        await readEvents();
      } catch {
        // Dropped or refused: try again below.
      }
      if (Date.now() - started > 10000) delay = 500;
      await new Promise((r) => setTimeout(r, delay));
      delay = Math.min(delay * 2, 5000);
    }
  }

  return {
    async invoke(cmd, args) {
      let response: Response;
      try {
        response = await fetch(`/api/invoke/${encodeURIComponent(cmd)}`, {
          method: 'POST',
          headers: { ...authHeaders, 'Content-Type': 'application/json' },
          body: JSON.stringify(args),
        });
      } catch (err) {
        throw rejectionText(err);
      }
      if (!response.ok) throw `HTTP ${response.status}`;
      let body: { ok?: boolean; value?: unknown; error?: unknown };
      try {
        body = await response.json();
      } catch (err) {
        throw rejectionText(err);
      }
      if (body.ok) return body.value ?? null;
      throw rejectionText(body.error ?? '');
    },
    startEvents() {
      if (eventsStarted) return;
      eventsStarted = true;
      void eventLoop();
    },
  };
}

// ------------------------------------------------------------------- selection

let chosen: Transport | null = null;

export function isWindowShell(): boolean {
  return typeof window !== 'undefined' && window.__PELLACOR_WINDOW__ === true;
}

function transport(): Transport {
  if (!chosen) {
    chosen = isWindowShell() ? makeWindowTransport() : makeBrowserTransport();
    // Test hook: only present when a test has put canned answers in place.
    if (window.__PELLACOR_CANNED__) window.__PELLACOR_EMIT__ = dispatchEvent;
  }
  return chosen;
}

async function cannedAnswer(answer: CannedAnswer, args: Args): Promise<unknown> {
  if (typeof answer === 'function') {
    try {
      return await answer(args);
    } catch (err) {
      throw rejectionText(err);
    }
  }
  if ('hold' in answer) return new Promise(() => {});
  if ('error' in answer) throw answer.error;
  return answer.value;
}

/** Calls a native command; resolves with its JSON value, rejects with its error text. */
export function invoke<T = unknown>(cmd: string, args: Args = {}): Promise<T> {
  const t = transport();
  const calls = window.__PELLACOR_CALLS__;
  if (Array.isArray(calls)) calls.push({ cmd, args });
  const canned = window.__PELLACOR_CANNED__;
  if (canned && Object.prototype.hasOwnProperty.call(canned, cmd)) {
    return cannedAnswer(canned[cmd], args) as Promise<T>;
  }
  return t.invoke(cmd, args) as Promise<T>;
}

/** Listens to a native event; resolves with the function that stops listening. */
export function listen(name: string, handler: EventHandler): Promise<Unsubscribe> {
  transport().startEvents();
  let set = listeners.get(name);
  if (!set) {
    set = new Set();
    listeners.set(name, set);
  }
  // Wrap so the same handler can be subscribed twice and removed once each.
  const entry: EventHandler = (payload) => handler(payload);
  set.add(entry);
  return Promise.resolve(() => {
    listeners.get(name)?.delete(entry);
  });
}

// -------------------------------------------------------------- shell facilities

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

export async function appVersion(): Promise<string> {
  if (!isWindowShell()) return BROWSER_VERSION;
  const version = await invoke<unknown>('plugin:version');
  if (typeof version !== 'string') throw 'invalid version';
  return version;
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
