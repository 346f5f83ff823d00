import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CleanProgressEvent } from '@/lib/types';
import {
  cleanOutcome,
  completeCleanRequest,
  followClean,
  isFinalProgress,
  isPermissionFailure,
  obtainCleanRequest,
  phaseKey,
  progressView,
  resetCleanRequest,
  type CleanDeps,
} from './cleanRequest';

function fakeNative() {
  const sent: string[][] = [];
  const handlers = new Set<(e: CleanProgressEvent) => void>();
  let answer: (value: { jobId: string }) => void = () => undefined;
  let refuse: (err: string) => void = () => undefined;
  const deps: CleanDeps = {
    send(ids) {
      sent.push(ids);
      return new Promise((resolve, reject) => {
        answer = resolve;
        refuse = reject;
      });
    },
    listen(handler) {
      handlers.add(handler);
      return Promise.resolve(() => handlers.delete(handler));
    },
  };
  const emit = (e: Partial<CleanProgressEvent>) => handlers.forEach((h) => h({ failedCount: 0, ...e } as CleanProgressEvent));
  return { deps, sent, emit, handlers, answer: (v: { jobId: string }) => answer(v), refuse: (e: string) => refuse(e) };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => {
  resetCleanRequest();
  vi.useRealTimers();
});

describe('page-wide clean request', () => {
  it('sends once for the same ids while the clean runs, again after it completed', async () => {
    const native = fakeNative();
    const first = obtainCleanRequest(['a', 'b'], native.deps);
    const again = obtainCleanRequest(['a', 'b'], native.deps);
    expect(again).toBe(first);
    expect(native.sent).toEqual([['a', 'b']]);
    obtainCleanRequest(['a'], native.deps);
    expect(native.sent).toHaveLength(2);
    const third = obtainCleanRequest(['a'], native.deps);
    completeCleanRequest(third);
    obtainCleanRequest(['a'], native.deps);
    expect(native.sent).toHaveLength(3);
  });

  it('drops a refused request so a later start sends again', async () => {
    const native = fakeNative();
    const request = obtainCleanRequest(['a'], native.deps);
    native.refuse('清理任务启动失败');
    await request.promise.catch(() => undefined);
    await tick();
    obtainCleanRequest(['a'], native.deps);
    expect(native.sent).toHaveLength(2);
  });

  it('follows the first job it hears of, then only the answered job', async () => {
    const native = fakeNative();
    const request = obtainCleanRequest(['a'], native.deps);
    expect(request.accept({ jobId: 'j1', failedCount: 0 })).toBe(true);
    expect(request.accept({ jobId: 'j2', failedCount: 0 })).toBe(false);
    native.answer({ jobId: 'j1' });
    await request.promise;
    expect(request.jobId).toBe('j1');
  });

  it('keeps the final event of its job while no view watches, for the next mounting', async () => {
    const native = fakeNative();
    const request = obtainCleanRequest(['a'], native.deps);
    await tick();
    native.answer({ jobId: 'j1' });
    await request.promise;
    native.emit({ jobId: 'other', progress: 1 });
    native.emit({ jobId: 'j1', progress: 1, phase: '完成', failedCount: 0 });
    const again = obtainCleanRequest(['a'], native.deps);
    expect(again.lastEvent).toMatchObject({ jobId: 'j1', phase: '完成' });
    completeCleanRequest(again);
    expect(native.handlers.size).toBe(0);
  });
});

describe('progress of a clean', () => {
  it('reads an event with defaults and clamps', () => {
    expect(progressView({ failedCount: 2, progress: 1.5, phase: '', lastFailureReason: null } as CleanProgressEvent)).toEqual({
      progress: 1,
      phase: 'running',
      currentPath: null,
      cleanedBytes: 0,
      failedCount: 2,
      lastFailureReason: '',
    });
  });

  it.each([
    [{ progress: 1, phase: '移动到废纸篓' }, true],
    [{ progress: 0.5, phase: '完成' }, true],
    [{ progress: 0.99, phase: '移动到废纸篓' }, false],
  ])('final %j → %s', (event, final) => {
    expect(isFinalProgress(progressView({ failedCount: 0, ...event }))).toBe(final);
  });

  it('names its own phases and shows the others as sent', () => {
    expect(phaseKey('prepare')).toBe('cleaning.phase.prepare');
    expect(phaseKey('完成')).toBe('cleaning.phase.done');
    expect(phaseKey('移动到废纸篓')).toBeNull();
  });

  it.each([
    ['Operation NOT permitted (os error 1)', true],
    ['Permission denied (os error 13)', true],
    ['something (os error 13)', true],
    ['File exists (os error 17)', true], // "os error 1" also matches longer codes starting with 1
    ['没有权限', true],
    ['路径不允许清理', true],
    ['No such file or directory (os error 2)', false],
    ['', false],
    [null, false],
  ])('%s is a permission failure: %s', (reason, expected) => {
    expect(isPermissionFailure(reason)).toBe(expected);
  });
});

describe('following a clean from the view', () => {
  const handlers = () => {
    const seen: CleanProgressEvent[] = [];
    return { seen, onEvent: (e: CleanProgressEvent) => void seen.push(e), onStartFailed: vi.fn(), onListenFailed: vi.fn() };
  };

  it('sends clean_items once when the view mounts, unmounts and mounts again at once (StrictMode)', async () => {
    vi.useFakeTimers();
    const native = fakeNative();
    const first = handlers();
    const stopFirst = followClean(['a', 'b'], native.deps, first);
    stopFirst();
    const second = handlers();
    followClean(['a', 'b'], native.deps, second);
    await vi.advanceTimersByTimeAsync(0);
    expect(native.sent).toEqual([['a', 'b']]);
    native.emit({ jobId: 'j', progress: 0.5 });
    expect(first.seen).toEqual([]);
    expect(second.seen).toHaveLength(1);
  });

  it('ignores events before the request exists and sends once for two live mountings', async () => {
    vi.useFakeTimers();
    const native = fakeNative();
    const view = handlers();
    followClean(['a'], native.deps, view);
    native.emit({ jobId: 'early', progress: 1 });
    expect(view.seen).toEqual([]);
    await vi.advanceTimersByTimeAsync(0);
    followClean(['a'], native.deps, handlers());
    await vi.advanceTimersByTimeAsync(0);
    expect(native.sent).toHaveLength(1);
  });

  it('sends clean_items only once the subscription is live, however late that is', async () => {
    const native = fakeNative();
    let live: () => void = () => undefined;
    const deps: CleanDeps = {
      ...native.deps,
      listen: (handler) => new Promise((resolve) => (live = () => resolve(native.deps.listen(handler)))),
    };
    const view = handlers();
    followClean(['a'], deps, view);
    await tick();
    await tick();
    expect(native.sent).toEqual([]);
    live();
    await tick();
    expect(native.sent).toEqual([['a']]);
    native.answer({ jobId: 'j' });
    native.emit({ jobId: 'j', progress: 1, phase: '完成' });
    expect(view.seen).toEqual([expect.objectContaining({ jobId: 'j', phase: '完成' })]);
  });

  it('replays the end of a clean that finished while no view watched', async () => {
    vi.useFakeTimers();
    const native = fakeNative();
    const stop = followClean(['a'], native.deps, handlers());
    await vi.advanceTimersByTimeAsync(0);
    stop();
    native.answer({ jobId: 'j' });
    await vi.advanceTimersByTimeAsync(0);
    native.emit({ jobId: 'j', progress: 1, phase: '完成' });
    const again = handlers();
    followClean(['a'], native.deps, again);
    await vi.advanceTimersByTimeAsync(0);
    expect(native.sent).toHaveLength(1);
    expect(again.seen).toEqual([expect.objectContaining({ jobId: 'j', phase: '完成' })]);
  });

  it('reports a refused start to the mounted view only', async () => {
    vi.useFakeTimers();
    const native = fakeNative();
    const view = handlers();
    followClean(['a'], native.deps, view);
    await vi.advanceTimersByTimeAsync(0);
    native.refuse('refused');
    await vi.advanceTimersByTimeAsync(0);
    expect(view.onStartFailed).toHaveBeenCalledWith('refused');
  });
});

describe('cleanOutcome', () => {
  it.each([
    [0, 3, 'done'],
    [1, 3, 'partial'],
    [3, 3, 'failed'],
    [1, 1, 'failed'],
    [0, 0, 'done'],
  ] as const)('%i failed of %i is %s', (failed, items, expected) => {
    expect(cleanOutcome(failed, items)).toBe(expected);
  });
});
