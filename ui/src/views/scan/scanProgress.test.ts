import { describe, expect, it } from 'vitest';
import { acceptScanEvent, clampProgress, easeStep, elapsedSeconds, phaseIndex, pushRecentPath, shouldLogProgress } from './scanProgress';

describe('scan progress', () => {
  it.each([
    ['filesystem', 0],
    ['dev-data', 4],
    ['done', 7],
    ['something-else', 0],
    [null, 0],
  ])('phase %s sits at %i', (phase, index) => {
    expect(phaseIndex(phase)).toBe(index);
  });

  it.each([
    [-0.5, 0],
    [0.3, 0.3],
    [1.7, 1],
    [null, 0],
    [Number.NaN, 0],
  ])('clamps %s to %s', (value, expected) => {
    expect(clampProgress(value)).toBe(expected);
  });

  it('eases towards the target, reaches it, and never moves backwards', () => {
    let shown = 0;
    for (let i = 0; i < 60; i++) shown = easeStep(shown, 1);
    expect(shown).toBe(1);
    expect(easeStep(1, 0.5)).toBe(1);
    const step = easeStep(0.2, 0.6);
    expect(step).toBeCloseTo(0.2 + 0.4 * 0.22);
    expect(easeStep(0.999, 1)).toBe(1);
  });

  it('keeps the last eight paths, oldest first', () => {
    let paths: string[] = [];
    for (let i = 1; i <= 10; i++) paths = pushRecentPath(paths, `~/p${i}`);
    paths = pushRecentPath(paths, null);
    expect(paths).toEqual(['~/p3', '~/p4', '~/p5', '~/p6', '~/p7', '~/p8', '~/p9', '~/p10']);
  });

  it('counts whole seconds and logs progress at most every two seconds, and always at the end', () => {
    expect(elapsedSeconds(1000, 3999)).toBe(2);
    expect(elapsedSeconds(5000, 1000)).toBe(0);
    expect(shouldLogProgress(0, 2001, 0.1)).toBe(true);
    expect(shouldLogProgress(1000, 2500, 0.5)).toBe(false);
    expect(shouldLogProgress(1000, 1001, 1)).toBe(true);
  });

  it('follows the first scan it hears of and ignores others', () => {
    expect(acceptScanEvent(null, 'a')).toEqual({ accept: true, followed: 'a' });
    expect(acceptScanEvent('a', 'a')).toEqual({ accept: true, followed: 'a' });
    expect(acceptScanEvent('a', 'b')).toEqual({ accept: false, followed: 'a' });
  });
});
