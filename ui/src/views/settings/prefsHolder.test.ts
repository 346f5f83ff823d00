import { describe, expect, it } from 'vitest';
import { appendUnique, pageDefaultPrefs, prefsFromAnswer, withoutEntry, type Prefs } from './prefs';
import { createPrefsHolder } from './prefsHolder';

function holderWithLog() {
  const saves: Prefs[] = [];
  const holder = createPrefsHolder(pageDefaultPrefs(), () => undefined, (p) => saves.push(p));
  return { holder, saves };
}

const stored = (extra: Partial<Prefs> = {}): Prefs => ({
  ...pageDefaultPrefs(),
  keepHistoryDays: 7,
  excludedPaths: ['/stored/one'],
  selectedAiProviderId: 'ollama',
  ...extra,
});

describe('preferences held by the settings view', () => {
  it('sends nothing before the stored record answers, then applies waiting edits on top of it', () => {
    const { holder, saves } = holderWithLog();
    holder.update((p) => ({ excludedPaths: appendUnique(p.excludedPaths, ['/typed/early']) ?? p.excludedPaths }));
    expect(saves).toEqual([]);
    holder.loaded(stored(), false);
    expect(saves).toHaveLength(1);
    expect(saves[0].excludedPaths).toEqual(['/stored/one', '/typed/early']);
    expect(saves[0].keepHistoryDays).toBe(7);
    expect(saves[0].selectedAiProviderId).toBe('ollama');
  });

  it.each([
    ['no change, no edit', false, 0],
    ['a normalising change saves once', true, 1],
  ])('%s', (_name, changed, count) => {
    const { holder, saves } = holderWithLog();
    holder.loaded(stored(), changed);
    expect(saves).toHaveLength(count);
  });

  it('after the load every edit saves the whole record; an edit returning null sends nothing', () => {
    const { holder, saves } = holderWithLog();
    holder.loaded(stored({ somethingNew: 'kept' }), false);
    holder.update(() => null);
    holder.update((p) => ({ excludedApps: [...p.excludedApps, 'Slack'] }));
    expect(saves).toHaveLength(1);
    expect(saves[0]).toMatchObject({ somethingNew: 'kept', excludedApps: ['Slack'], excludedPaths: ['/stored/one'] });
  });

  it('a second load answer (a remount race) is ignored', () => {
    const { holder } = holderWithLog();
    holder.loaded(stored(), false);
    holder.loaded(pageDefaultPrefs(), false);
    expect(holder.current().excludedPaths).toEqual(['/stored/one']);
  });
});

describe('exclusion lists', () => {
  it.each([
    ['trims and appends', ['a'], ['  ~/Downloads/Archive  '], ['a', '~/Downloads/Archive']],
    ['a repeat adds nothing', ['~/x'], [' ~/x'], null],
    ['blank adds nothing', [], ['   '], null],
    ['several in order, repeats dropped', ['b'], ['/1', '/2', '/1', 'b', '/3'], ['b', '/1', '/2', '/3']],
  ])('%s', (_name, list, entries, expected) => {
    expect(appendUnique(list, entries)).toEqual(expected);
  });

  it('removes one entry', () => {
    expect(withoutEntry(['a', 'b'], 'a')).toEqual(['b']);
  });

  it('a stored answer keeps members the page does not know; a non-record keeps the defaults', () => {
    const defaults = pageDefaultPrefs();
    expect(prefsFromAnswer({ excludedPaths: ['/p'], future: 1 }, defaults)).toMatchObject({ excludedPaths: ['/p'], future: 1, notifyLowDisk: true });
    expect(prefsFromAnswer(null, defaults)).toBe(defaults);
  });
});
