import { describe, expect, it } from 'vitest';
import { addListener, dispatchEvent, latestPayload } from './eventHub';

describe('event fan-out', () => {
  it('keeps the newest payload of each event, also when nobody listened', () => {
    expect(latestPayload('hub-test')).toBeUndefined();
    dispatchEvent('hub-test', { n: 1 });
    const seen: unknown[] = [];
    const stop = addListener('hub-test', (p) => seen.push(p));
    dispatchEvent('hub-test', { n: 2 });
    dispatchEvent('hub-other', 'x');
    stop();
    dispatchEvent('hub-test', { n: 3 });
    expect(seen).toEqual([{ n: 2 }]);
    expect(latestPayload('hub-test')).toEqual({ n: 3 });
    expect(latestPayload('hub-other')).toBe('x');
  });
});
