// The preferences held by the settings view. Until the stored record has answered,
// edits wait; once it has, they apply on top of it, so page defaults never replace
// what is stored. Every applied edit sends the whole record.
import type { Prefs } from './prefs';

/** An edit computed from the record held when it is applied; null changes nothing. */
export type PrefsEdit = (prefs: Prefs) => Partial<Prefs> | null;

export interface PrefsHolder {
  current(): Prefs;
  isLoaded(): boolean;
  /** The stored record (or the defaults after a failed read); `changed` asks for a save. */
  loaded(record: Prefs, changed: boolean): void;
  update(edit: PrefsEdit): void;
}

export function createPrefsHolder(initial: Prefs, onChange: (prefs: Prefs) => void, save: (prefs: Prefs) => void): PrefsHolder {
  let held = initial;
  let isLoaded = false;
  const waiting: PrefsEdit[] = [];

  const apply = (edit: PrefsEdit) => {
    const change = edit(held);
    if (!change) return;
    held = { ...held, ...change };
    onChange(held);
    save(held);
  };

  return {
    current: () => held,
    isLoaded: () => isLoaded,
    loaded(record, changed) {
      if (isLoaded) return;
      isLoaded = true;
      held = record;
      onChange(held);
      const edits = waiting.splice(0);
      // A waiting edit saves the whole record anyway.
      if (changed && edits.length === 0) save(held);
      edits.forEach(apply);
    },
    update(edit) {
      if (isLoaded) apply(edit);
      else waiting.push(edit);
    },
  };
}
