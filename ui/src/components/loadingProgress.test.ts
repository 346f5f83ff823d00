import { describe, expect, it } from 'vitest';
import { formatPercent } from '@/i18n/format';
import { LOADING_START, loadingStep, nextLoadingProgress } from './loadingProgress';

const after = (ticks: number) => {
  let p = LOADING_START;
  for (let i = 0; i < ticks; i++) p = nextLoadingProgress(p);
  return p;
};

describe('loading card progress', () => {
  it('shows 55 % after 10 ticks and 88 % after 30', () => {
    expect(formatPercent(after(10))).toBe('55%');
    expect(formatPercent(after(30))).toBe('88%');
  });

  it('settles at 92 % and never passes it', () => {
    expect(after(35)).toBeCloseTo(0.92, 5);
    expect(after(500)).toBe(0.92);
  });

  it('picks the step by progress', () => {
    expect(loadingStep([], 0.5)).toBe('');
    expect(loadingStep(['a', 'b', 'c', 'd'], 0.06)).toBe('a');
    expect(loadingStep(['a', 'b', 'c', 'd'], 0.5)).toBe('c');
    expect(loadingStep(['a', 'b', 'c', 'd'], 0.92)).toBe('d');
  });
});
