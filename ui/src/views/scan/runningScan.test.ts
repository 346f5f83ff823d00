import { describe, expect, it } from 'vitest';
import { nextRunningScan } from './runningScan';

describe('the running scan learnt from events', () => {
  it('starts and updates with progress, ends with its own finish or cancel only', () => {
    let s = nextRunningScan(null, 'progress', 'a', 0.25);
    expect(s).toEqual({ scanId: 'a', progress: 0.25 });
    s = nextRunningScan(s, 'progress', 'a', 7);
    expect(s).toEqual({ scanId: 'a', progress: 1 });
    expect(nextRunningScan(s, 'finished', 'b')).toBe(s);
    expect(nextRunningScan(s, 'cancelled', 'a')).toBeNull();
    expect(nextRunningScan(s, 'finished', 'a')).toBeNull();
  });

  it('ignores events without a scan id', () => {
    const s = { scanId: 'a', progress: 0.5 };
    expect(nextRunningScan(s, 'progress', undefined, 0.9)).toBe(s);
    expect(nextRunningScan(null, 'finished', '')).toBeNull();
  });
});
