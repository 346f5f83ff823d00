// The settings view's preferences: the page defaults until `get_prefs` answers, then
// the stored record (see prefsHolder for why edits wait for it).
import { useCallback, useEffect, useState } from 'react';
import { getPrefs, setPrefs } from '@/lib/commands';
import { pageDefaultPrefs, prefsFromAnswer, type Prefs } from './prefs';
import { createPrefsHolder, type PrefsEdit } from './prefsHolder';

export type { PrefsEdit } from './prefsHolder';

export interface PrefsOptions {
  /** Brings a loaded record into shape; a save follows at once when it reports a change. */
  normalize?: (prefs: Prefs) => { prefs: Prefs; changed: boolean };
}

export interface PrefsHandle {
  prefs: Prefs;
  /** True once `get_prefs` has answered (or failed, leaving the defaults). */
  loaded: boolean;
  updatePrefs(edit: PrefsEdit | Partial<Prefs>): void;
  replacePrefs(prefs: Prefs): void;
}

const save = (prefs: Prefs) => {
  // The outcome is not shown: a failed save leaves the stored record as it was.
  setPrefs(prefs).catch(() => undefined);
};

export function usePrefs({ normalize }: PrefsOptions = {}): PrefsHandle {
  const [prefs, setShown] = useState<Prefs>(pageDefaultPrefs);
  const [loaded, setLoaded] = useState(false);
  const [holder] = useState(() => createPrefsHolder(pageDefaultPrefs(), setShown, save));

  useEffect(() => {
    let live = true;
    const finish = (record: Prefs, changed: boolean) => {
      if (!live) return;
      holder.loaded(record, changed);
      setLoaded(true);
    };
    getPrefs<unknown>()
      .then((answer) => {
        const record = prefsFromAnswer(answer, holder.current());
        const shaped = normalize?.(record) ?? { prefs: record, changed: false };
        finish(shaped.prefs, shaped.changed);
      })
      .catch(() => finish(holder.current(), false));
    return () => {
      live = false;
    };
    // One read per mounting; `normalize` is fixed for the view.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, [holder]);

  const updatePrefs = useCallback(
    (edit: PrefsEdit | Partial<Prefs>) => holder.update(typeof edit === 'function' ? edit : () => edit),
    [holder],
  );
  const replacePrefs = useCallback((next: Prefs) => holder.update(() => next), [holder]);

  return { prefs, loaded, updatePrefs, replacePrefs };
}
