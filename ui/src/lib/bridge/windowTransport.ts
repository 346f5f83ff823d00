// The desktop window's transport: calls go out through the script message handler,
// answers and events come back through one function the native side calls.
import { dispatchEvent } from './eventHub';
import { rejectionText, type Transport } from './protocol';

declare global {
  interface Window {
    __PELLACOR_WINDOW__?: boolean;
    __pellacorReceive?: (text: string) => void;
    webkit?: { messageHandlers?: { pellacor?: { postMessage(text: string): void } } };
  }
}

export function isWindowShell(): boolean {
  return typeof window !== 'undefined' && window.__PELLACOR_WINDOW__ === true;
}

export function makeWindowTransport(): Transport {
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
      // Events arrive through __pellacorReceive, which is in place before any call:
      // nothing to open, and every event sent from now on arrives.
      return Promise.resolve();
    },
  };
}
