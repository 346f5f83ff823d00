// The browser's transport: calls are POSTs to the loopback server's API with the
// session's token; events come from its event stream, reopened when it drops.
import { dispatchEvent } from './eventHub';
import { STREAM_OPEN_EVENT, takeEvents } from './eventStream';
import { rejectionText, type Transport } from './protocol';

const TOKEN_STORAGE_KEY = 'pellacor-tarnel.serve-token';
// How long a listener waits for the event stream to open before it gives up, so a
// stream that is refused or cannot connect ends in an error the view shows, not a
// job that never starts.
export const STREAM_OPEN_WAIT_MS = 15000;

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

export function makeBrowserTransport(): Transport {
  const token = readServeToken();
  const authHeaders = { Authorization: `Bearer ${token}` };
  let eventsStarted = false;
  // Whether the stream is open: the server has registered it and said so. Callers
  // that wait for it are let go at that moment.
  let open = false;
  let waitingForOpen: (() => void)[] = [];

  function opened(): void {
    open = true;
    const waiting = waitingForOpen;
    waitingForOpen = [];
    waiting.forEach((resolve) => resolve());
  }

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
      for (const event of events) {
        if (event.name === STREAM_OPEN_EVENT) opened();
        else dispatchEvent(event.name, event.payload);
      }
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
      // Events sent until the next stream opens are lost: new listeners wait for it.
      open = false;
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
      if (!eventsStarted) {
        eventsStarted = true;
        void eventLoop();
      }
      if (open) return Promise.resolve();
      return new Promise<void>((resolve, reject) => {
        const gaveUp = setTimeout(() => {
          waitingForOpen = waitingForOpen.filter((waiting) => waiting !== letGo);
          reject(new Error('events: the event stream did not open'));
        }, STREAM_OPEN_WAIT_MS);
        const letGo = () => {
          clearTimeout(gaveUp);
          resolve();
        };
        waitingForOpen.push(letGo);
      });
    },
  };
}
