import { describe, expect, it } from 'vitest';
import { logExportFileName, todayLogDate } from './logDate';
import { fullDiskVerdictKey, joinHintLabels, probeTone } from './privacyText';

const hint = (label: string) => ({ id: label, label, detail: '', path: '' });

describe('privacy and logs texts', () => {
  it.each([
    ['zh-CN', '、'],
    ['en-US', ', '],
  ] as const)('blocked hints in %s are joined with %j', (locale, joiner) => {
    expect(joinHintLabels([hint('Mail 数据'), hint('Safari 数据')], locale)).toBe(`Mail 数据${joiner}Safari 数据`);
    expect(joinHintLabels(undefined, locale)).toBe('');
  });

  it.each([
    ['granted', 'settings.privacy.granted'],
    ['missing', 'settings.privacy.missing'],
    ['unknown', 'settings.privacy.unknown'],
    ['odd', 'settings.privacy.unknown'],
  ])('verdict %s', (state, key) => {
    expect(fullDiskVerdictKey(state)).toBe(key);
  });

  it('colours readable and denied probes, others as captions', () => {
    expect(['readable', 'denied', 'not-found', 'io-error'].map(probeTone)).toEqual(['readable', 'denied', 'other', 'other']);
  });

  it('dates the log export by the local day, zero-padded', () => {
    expect(todayLogDate(new Date(2026, 0, 5, 23, 59))).toBe('2026-01-05');
    expect(logExportFileName('2026-01-05')).toBe('pellacor-tarnel-2026-01-05.txt');
  });
});
