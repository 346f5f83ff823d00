import { describe, expect, it } from 'vitest';
import { formatBytes, formatDaysAgo, formatDuration, formatPercent, greetingKey, splitSize } from './format';

const KiB = 1024;
const MiB = KiB ** 2;
const GiB = KiB ** 3;

describe('formatBytes', () => {
  it.each([
    [0, '0 B'],
    [512, '512 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1023.7 * KiB, '1024 KB'],
    [340 * MiB, '340 MB'],
    [1023.9 * MiB, '1024 MB'],
    [1_073_741_823, '1024 MB'],
    [GiB, '1.0 GB'],
    [1.5 * GiB, '1.5 GB'],
    [9.96 * GiB, '10.0 GB'],
    [10 * GiB, '10 GB'],
    [12.4 * GiB, '12 GB'],
  ])('%d bytes -> %s', (n, text) => {
    expect(formatBytes(n)).toBe(text);
  });

  it('splits number and unit at the first blank', () => {
    expect(splitSize('1.5 GB')).toEqual({ value: '1.5', unit: 'GB' });
    expect(splitSize('12')).toEqual({ value: '12', unit: 'B' });
  });
});

describe('formatDaysAgo', () => {
  it.each([
    [0, 'Today', '今天'],
    [1, 'Yesterday', '昨天'],
    [6, '6 days ago', '6 天前'],
    [7, '1 weeks ago', '1 周前'],
    [29, '4 weeks ago', '4 周前'],
    [30, '1 months ago', '1 个月前'],
    [364, '12 months ago', '12 个月前'],
    [365, '1 years ago', '1 年前'],
    [800, '2 years ago', '2 年前'],
  ])('%d days', (days, en, zh) => {
    expect(formatDaysAgo(days, 'en-US')).toBe(en);
    expect(formatDaysAgo(days, 'zh-CN')).toBe(zh);
  });
});

describe('greetingKey', () => {
  const at = (h: number, m: number) => new Date(2026, 4, 6, h, m);
  it.each([
    [4, 59, 'overview.greeting.lateNight'],
    [5, 0, 'overview.greeting.morning'],
    [10, 59, 'overview.greeting.morning'],
    [11, 0, 'overview.greeting.noon'],
    [13, 59, 'overview.greeting.noon'],
    [14, 0, 'overview.greeting.afternoon'],
    [17, 59, 'overview.greeting.afternoon'],
    [18, 0, 'overview.greeting.evening'],
  ])('%d:%d', (h, m, key) => {
    expect(greetingKey(at(h, m))).toBe(key);
  });
});

describe('formatDuration and percentages', () => {
  it.each([
    [0, '1 ms'],
    [999, '999 ms'],
    [1000, '1.0s'],
    [1500, '1.5s'],
    [9999, '10.0s'],
    [12_300, '12s'],
  ])('%d ms -> %s', (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });

  it.each([
    [0, '0%'],
    [0.554, '55%'],
    [0.555, '56%'],
    [1, '100%'],
  ])('%d -> %s', (p, text) => {
    expect(formatPercent(p)).toBe(text);
  });
});
