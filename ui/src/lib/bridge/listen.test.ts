import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The loopback server's event stream, under the test's control: the request is answered
// when the test says, and pieces of the stream are sent one by one.
function lateStreams() {
  const streams: { send(text: string): void; end(): void }[] = [];
  const answers: (() => void)[] = [];
  const fetch = vi.fn((url: string) => {
    if (url !== '/api/events') return Promise.reject(new Error(`unexpected ${url}`));
    const encoder = new TextEncoder();
    let controller!: ReadableStreamDefaultController<Uint8Array>;
    const body = new ReadableStream<Uint8Array>({ start: (c) => void (controller = c) });
    streams.push({ send: (text) => controller.enqueue(encoder.encode(text)), end: () => controller.close() });
    return new Promise<Response>((resolve) => answers.push(() => resolve(new Response(body, { status: 200 }))));
  });
  return { fetch, streams, connect: (n: number) => answers[n]() };
}

// Lets the stream's reads and the promises after them run.
const settle = async () => {
  for (let i = 0; i < 5; i += 1) await new Promise((r) => setImmediate(r));
};

const OPEN = 'event: stream-open\ndata: {}\n\n';
const progress = (n: number) => `event: clean-progress\ndata: {"progress":${n}}\n\n`;

async function freshBridge() {
  vi.resetModules();
  return import('./invoke');
}

beforeEach(() => {
  vi.stubGlobal('window', { location: { hash: '#token=t', pathname: '/', search: '' } });
  vi.stubGlobal('sessionStorage', { getItem: () => null, setItem: () => undefined });
  vi.stubGlobal('history', { replaceState: () => undefined });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('listening in the browser', () => {
  it('resolves only once the stream is open, and the event after the open reaches the handler', async () => {
    const server = lateStreams();
    vi.stubGlobal('fetch', server.fetch);
    const { listen } = await freshBridge();
    const seen: unknown[] = [];
    let live = false;
    const listening = listen('clean-progress', (p) => seen.push(p)).then((stop) => ((live = true), stop));

    await settle();
    expect(server.fetch).toHaveBeenCalledTimes(1);
    expect(live).toBe(false); // not connected yet
    server.connect(0);
    await settle();
    expect(live).toBe(false); // connected, but not yet registered by the server
    server.streams[0].send(OPEN);
    const stop = await listening;
    server.streams[0].send(progress(1));
    await settle();
    expect(seen).toEqual([{ progress: 1 }]);

    // A second listener on the open stream is live at once.
    let second = false;
    void listen('clean-progress', () => undefined).then(() => (second = true));
    await settle();
    expect(second).toBe(true);
    stop();
  });

  it('makes a listener that comes while the stream is down wait for the next stream', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    const server = lateStreams();
    vi.stubGlobal('fetch', server.fetch);
    const { listen } = await freshBridge();
    const first = listen('clean-progress', () => undefined);
    server.connect(0);
    server.streams[0].send(OPEN);
    await first;
    server.streams[0].end();
    await settle();

    const seen: unknown[] = [];
    let live = false;
    const listening = listen('clean-progress', (p) => seen.push(p)).then(() => (live = true));
    await vi.advanceTimersByTimeAsync(500);
    await settle();
    expect(server.fetch).toHaveBeenCalledTimes(2);
    server.connect(1);
    await settle();
    expect(live).toBe(false);
    server.streams[1].send(OPEN + progress(0.5));
    await listening;
    await settle();
    expect(seen).toEqual([{ progress: 0.5 }]);
  });

  it('gives up on a stream that never opens: the listen rejects and its handler is detached', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    const server = lateStreams();
    vi.stubGlobal('fetch', server.fetch);
    const { listen } = await freshBridge();
    const { STREAM_OPEN_WAIT_MS } = await import('./browserTransport');
    const seen: unknown[] = [];
    const listening = listen('clean-progress', (p) => seen.push(p));
    const outcome = listening.then(
      () => 'resolved',
      () => 'rejected',
    );
    await vi.advanceTimersByTimeAsync(STREAM_OPEN_WAIT_MS);
    expect(await outcome).toBe('rejected');

    // A stream that opens later reaches only the listeners that came after it.
    server.connect(0);
    server.streams[0].send(OPEN + progress(1));
    await settle();
    expect(seen).toEqual([]);
  });

  it('in the window, resolves at once: events come through the same queue as answers', async () => {
    vi.stubGlobal('window', { __PELLACOR_WINDOW__: true });
    const fetch = vi.fn();
    vi.stubGlobal('fetch', fetch);
    const { listen } = await freshBridge();
    const seen: unknown[] = [];
    await listen('clean-progress', (p) => seen.push(p));
    (window as Window).__pellacorReceive?.(JSON.stringify({ event: 'clean-progress', payload: { progress: 1 } }));
    expect(seen).toEqual([{ progress: 1 }]);
    expect(fetch).not.toHaveBeenCalled();
  });
});
