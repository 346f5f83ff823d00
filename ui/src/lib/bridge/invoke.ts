// The page's only door to the native side: commands and events over whichever
// transport carries them (the desktop window's message handler, or the loopback
// server's HTTP API in a browser). Every rejection is a plain string.
import { makeBrowserTransport } from './browserTransport';
import { addListener, latestPayload } from './eventHub';
import type { Args, EventHandler, Transport, Unsubscribe } from './protocol';
import { cannedAnswerFor, installEmitHook, recordCall } from './testHooks';
import { isWindowShell, makeWindowTransport } from './windowTransport';

let chosen: Transport | null = null;

function transport(): Transport {
  if (!chosen) {
    chosen = isWindowShell() ? makeWindowTransport() : makeBrowserTransport();
    installEmitHook();
  }
  return chosen;
}

/** Calls a native command; resolves with its JSON value, rejects with its error text. */
export function invoke<T = unknown>(cmd: string, args: Args = {}): Promise<T> {
  const t = transport();
  recordCall(cmd, args);
  const canned = cannedAnswerFor(cmd, args);
  if (canned) return canned as Promise<T>;
  return t.invoke(cmd, args) as Promise<T>;
}

/** The newest payload of a native event since the page started, or undefined. */
export function latestEvent(name: string): unknown {
  return latestPayload(name);
}

/**
 * Listens to a native event: the handler is attached at once, and the promise resolves
 * with the function that stops listening once the event stream is open, so every
 * event the native side sends after that reaches the handler. A job the page follows
 * is started only then. A stream that does not open in time rejects it, the handler
 * detached.
 */
export async function listen(name: string, handler: EventHandler): Promise<Unsubscribe> {
  const stop = addListener(name, handler);
  try {
    await transport().startEvents();
  } catch (err) {
    stop();
    throw err;
  }
  return stop;
}
