import { describe, expect, it } from 'vitest';
import { type StreamEvent, takeEvents } from './bridge';

// Seeded random streams for the page's event-stream reader. The network hands the stream
// over in pieces cut anywhere; what the page reads must not depend on where the cuts
// fall, and events written as the server writes them come back whole. A bounded number
// of streams here; PELLACOR_FUZZ_SECONDS runs it for that long (bench/fuzz.sh).

const seconds = Number(process.env.PELLACOR_FUZZ_SECONDS ?? 0);
const seed = Number(process.env.PELLACOR_FUZZ_SEED ?? 1);
const timeout = seconds * 1000 + 10_000;

/** mulberry32: small, fast and repeatable for a seed. */
function randomSource(start: number): (n: number) => number {
  let a = start >>> 0;
  return (n: number) => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return Math.floor((((t ^ (t >>> 14)) >>> 0) / 4294967296) * n);
  };
}

function eachStream(body: (below: (n: number) => number) => void): number {
  const below = randomSource(seed);
  const deadline = Date.now() + seconds * 1000;
  let streams = 0;
  do {
    for (let i = 0; i < 200; ++i, ++streams) body(below);
  } while (Date.now() < deadline);
  return streams;
}

function pick<T>(below: (n: number) => number, items: readonly T[]): T {
  return items[below(items.length)];
}

const NAME_CHARS = 'abcXYZ019-/:_';
const TEXT_PIECES = ['a', 'é', '中', '😀', '\n', '\r', '\r\n', '"', '\\', '\u2028', ':', ' ', 'data: x', '\n\n'];

function randomText(below: (n: number) => number): string {
  let s = '';
  for (let n = below(6); n > 0; --n) s += pick(below, TEXT_PIECES);
  return s;
}

function randomPayload(below: (n: number) => number, depth = 0): unknown {
  switch (below(depth > 2 ? 4 : 6)) {
    case 0:
      return null;
    case 1:
      return below(2) === 0;
    case 2:
      return below(2000) / 8 - 100;
    case 3:
      return randomText(below);
    case 4:
      return Array.from({ length: below(4) }, () => randomPayload(below, depth + 1));
    default:
      return Object.fromEntries(
        Array.from({ length: below(4) }, (_, i) => [randomText(below) + i, randomPayload(below, depth + 1)]),
      );
  }
}

/** Cuts `text` at random places, empty pieces included. */
function cutAnywhere(below: (n: number) => number, text: string): string[] {
  const pieces: string[] = [];
  let at = 0;
  while (at < text.length) {
    const size = below(2) === 0 ? below(4) : below(40);
    pieces.push(text.slice(at, at + size));
    at += size;
  }
  return pieces;
}

function readPieces(pieces: string[]): StreamEvent[] {
  const events: StreamEvent[] = [];
  let rest = '';
  for (const piece of pieces) {
    const taken = takeEvents(rest, piece);
    events.push(...taken.events);
    rest = taken.rest;
  }
  return events;
}

describe('event-stream reader under random streams', () => {
  it('reads the events the server writes, wherever the stream is cut', () => {
    eachStream((below) => {
      const lineEnd = below(4) === 0 ? '\r\n' : '\n';
      const sent: StreamEvent[] = [];
      let stream = '';
      for (let n = below(6); n > 0; --n) {
        if (below(3) === 0) stream += `: keep-alive${lineEnd}${lineEnd}`;
        let name = '';
        for (let k = 1 + below(12); k > 0; --k) name += pick(below, [...NAME_CHARS]);
        const payload = randomPayload(below);
        sent.push({ name, payload });
        stream += `event: ${name}${lineEnd}data: ${JSON.stringify(payload)}${lineEnd}${lineEnd}`;
      }
      expect(readPieces(cutAnywhere(below, stream))).toEqual(sent);
    });
  }, timeout);

  it('reads any stream the same in pieces as at once, without throwing', () => {
    const syntax = ['event', 'data', ':', ': ', ' ', '\n', '\r', '\r\n', '\n\n', 'x', '{"a":1}', '[', '"', 'é', '😀'];
    eachStream((below) => {
      let stream = '';
      for (let n = below(30); n > 0; --n) stream += pick(below, syntax);
      expect(readPieces(cutAnywhere(below, stream))).toEqual(readPieces([stream]));
    });
  }, timeout);
});
