import { describe, expect, it } from 'vitest';
import { enUS } from './catalog/en-US';
import { zhCN } from './catalog/zh-CN';
import { fillPlaceholders, lookupText, placeholderNames, translate, type Catalogues } from './translate';
import { categoryLabel } from './labels';
import { localeFromBrowserLanguage } from './locale';

// Texts the page added to its 564 original keys, where a plainly wrong state needed
// words of its own (an all-failed clean, a scan that found nothing) or a control needed
// a name (the assistant's icon-only send button, the difference dialog's scrolling lists),
// or a failure needed a text (Show in Finder).
const ADDED_KEYS = [
  'apps.revealFailed',
  'assistant.send',
  'cleaning.failed',
  'cleaning.failedBody',
  'overview.nothingFound',
  'results.aiDiff.listsLabel',
  'results.nothingFound',
];

describe('catalogues', () => {
  it('hold the same 564 keys in both languages, plus the added ones', () => {
    const zh = Object.keys(zhCN).sort();
    const en = Object.keys(enUS).sort();
    expect(zh).toHaveLength(564 + ADDED_KEYS.length);
    expect(zh).toEqual(expect.arrayContaining(ADDED_KEYS));
    expect(en).toEqual(zh);
  });

  it('use the same placeholders for every key', () => {
    const mismatches = Object.keys(zhCN).filter((key) => {
      const zh = placeholderNames(zhCN[key as keyof typeof zhCN]);
      const en = placeholderNames(enUS[key as keyof typeof enUS]);
      return zh.join(',') !== en.join(',');
    });
    expect(mismatches).toEqual([]);
  });

  it('have no empty texts', () => {
    const empty = Object.entries({ ...zhCN }).filter(([, v]) => v.trim() === '');
    const emptyEn = Object.entries(enUS).filter(([, v]) => v.trim() === '');
    expect([...empty, ...emptyEn]).toEqual([]);
  });
});

describe('lookup', () => {
  const fake: Catalogues = {
    'zh-CN': { 'only.zh': '仅中文', both: '中文' },
    'en-US': { both: 'English' },
  };

  it.each([
    ['en-US', 'both', 'English'],
    ['en-US', 'only.zh', '仅中文'],
    ['en-US', 'missing.key', 'missing.key'],
    ['zh-CN', 'both', '中文'],
  ] as const)('%s %s -> %s', (locale, key, text) => {
    expect(lookupText(locale, key, fake)).toBe(text);
  });

  it('fills named values and keeps unknown placeholders', () => {
    expect(translate('en-US', 'common.items', { count: 3 })).toBe('3 items');
    expect(translate('en-US', 'common.reclaimable')).toBe('{size} reclaimable');
    expect(translate('en-US', 'common.reclaimable', { other: 'x' })).toBe('{size} reclaimable');
    expect(fillPlaceholders('{a} and {a} of {b}', { a: 1 })).toBe('1 and 1 of {b}');
    expect(translate('zh-CN', 'common.reclaimable', { size: '1.5 GB' })).toBe('可释放 1.5 GB');
  });

  it('names categories by catalogue, then by their own label, then by id', () => {
    const t = (key: string) => translate('en-US', key);
    expect(categoryLabel('app-cache', t, 'whatever')).toBe('App Cache');
    expect(categoryLabel('photos', t, 'Photo Library')).toBe('Photo Library');
    expect(categoryLabel('photos', t)).toBe('photos');
  });

  it.each([
    [undefined, 'zh-CN'],
    ['', 'zh-CN'],
    ['zh-TW', 'zh-CN'],
    ['ZH', 'zh-CN'],
    ['en-US', 'en-US'],
    ['fr-FR', 'en-US'],
  ])('browser language %s -> %s', (language, locale) => {
    expect(localeFromBrowserLanguage(language)).toBe(locale);
  });
});
