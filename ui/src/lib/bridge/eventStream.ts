// Reading of the loopback server's text/event-stream: the stream arrives in pieces cut
// anywhere, and what is read never depends on where the cuts fall.

export type StreamEvent = { name: string; payload: unknown };

/**
 * The first event of every stream, sent once the server has registered it: every
 * event emitted after the page reads this one reaches the page.
 */
export const STREAM_OPEN_EVENT = 'stream-open';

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

export function parseEventBlocks(blocks: string[]): StreamEvent[] {
  const out: StreamEvent[] = [];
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

/** Adds one piece of the stream, cut anywhere, to the unfinished rest before it. */
export function takeEvents(rest: string, piece: string): { events: StreamEvent[]; rest: string } {
  const split = splitEventStream(rest + piece);
  return { events: parseEventBlocks(split.blocks), rest: split.rest };
}
