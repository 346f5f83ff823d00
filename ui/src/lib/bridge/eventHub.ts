// The page-wide fan-out of native events to their listeners, whatever transport
// brought them.
import type { EventHandler, Unsubscribe } from './protocol';

const listeners = new Map<string, Set<EventHandler>>();
// The newest payload of each event, for a view that opens after an event it depends on
// was sent (the scan's background AI analysis may end before the results view appears).
const latest = new Map<string, unknown>();

export function dispatchEvent(name: string, payload: unknown): void {
  latest.set(name, payload);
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

export function addListener(name: string, handler: EventHandler): Unsubscribe {
  let set = listeners.get(name);
  if (!set) {
    set = new Set();
    listeners.set(name, set);
  }
  // Wrap so the same handler can be subscribed twice and removed once each.
  const entry: EventHandler = (payload) => handler(payload);
  set.add(entry);
  return () => {
    listeners.get(name)?.delete(entry);
  };
}

/** The newest payload of the event seen since the page started, or undefined. */
export function latestPayload(name: string): unknown {
  return latest.get(name);
}
