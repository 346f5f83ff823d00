// The page's selection of scan items: which items can be ticked, the preset
// selections, the toggles, and the effective selection in which an item inside an
// already selected folder, or at a path already selected in another category, is not
// counted twice.
import type { Category, CleanItem, PageSelection } from '@/lib/types';
import type { TriState } from '@/components/TriStateCheck';

/** The item's id; an item without one is keyed by its path followed by its name. */
export function itemKey(item: CleanItem): string {
  return typeof item.id === 'string' && item.id !== '' ? item.id : `${item.path ?? ''}${item.name ?? ''}`;
}

/** Only items with an id that are not marked unremovable can ever be selected. */
export function isSelectable(item: CleanItem): boolean {
  return typeof item.id === 'string' && item.id !== '' && item.removable !== false;
}

export function effectiveSafety(item: CleanItem, category: Category): string {
  return typeof item.safety === 'string' && item.safety !== '' ? item.safety : String(category.safety ?? '');
}

/** Folders and other containers hide the items below them; single files do not. */
export function isContainer(item: CleanItem): boolean {
  return item.kind !== 'large-file' && item.kind !== 'mail-attachment';
}

const itemsOf = (category: Category): CleanItem[] => category.items ?? [];

/**
 * Keeps, per loaded category, exactly the keys of its selectable items that are
 * marked, in item order. Categories with nothing selected carry no entry.
 */
export function normalizeSelection(
  categories: Category[],
  isMarked: (category: Category, item: CleanItem, key: string) => boolean,
): PageSelection {
  const out: PageSelection = {};
  for (const category of categories) {
    const keys: string[] = [];
    for (const item of itemsOf(category)) {
      const key = itemKey(item);
      if (isSelectable(item) && !keys.includes(key) && isMarked(category, item, key)) keys.push(key);
    }
    if (keys.length > 0) out[category.id] = keys;
  }
  return out;
}

const markedIn = (selection: PageSelection) => (category: Category, _item: CleanItem, key: string) =>
  (selection[category.id] ?? []).includes(key);

export function isItemSelected(selection: PageSelection, categoryId: string, item: CleanItem): boolean {
  return isSelectable(item) && (selection[categoryId] ?? []).includes(itemKey(item));
}

export const recommendedSelection = (categories: Category[]): PageSelection =>
  normalizeSelection(categories, (_c, item) => item.selected === true);

export const selectAll = (categories: Category[]): PageSelection => normalizeSelection(categories, () => true);

export const selectSafe = (categories: Category[]): PageSelection =>
  normalizeSelection(categories, (category, item) => effectiveSafety(item, category) === 'safe');

export function selectExactly(categories: Category[], ids: string[]): PageSelection {
  const wanted = new Set(ids);
  return normalizeSelection(categories, (_c, item) => wanted.has(item.id));
}

export function deselect(categories: Category[], selection: PageSelection, ids: string[]): PageSelection {
  const dropped = new Set(ids);
  const marked = markedIn(selection);
  return normalizeSelection(categories, (category, item, key) => marked(category, item, key) && !dropped.has(item.id));
}

export function toggleItem(categories: Category[], selection: PageSelection, categoryId: string, key: string): PageSelection {
  const category = categories.find((c) => c.id === categoryId);
  const item = category && itemsOf(category).find((i) => itemKey(i) === key);
  if (!category || !item || !isSelectable(item)) return normalizeSelection(categories, markedIn(selection));
  const marked = markedIn(selection);
  const flipped = !marked(category, item, key);
  return normalizeSelection(categories, (c, i, k) => (c.id === categoryId && k === key ? flipped : marked(c, i, k)));
}

export function toggleCategory(categories: Category[], selection: PageSelection, categoryId: string): PageSelection {
  const marked = markedIn(selection);
  const category = categories.find((c) => c.id === categoryId);
  if (!category) return normalizeSelection(categories, marked);
  const selectable = itemsOf(category).filter(isSelectable);
  const allOn = selectable.length > 0 && selectable.every((item) => marked(category, item, itemKey(item)));
  return normalizeSelection(categories, (c, i, k) => (c.id === categoryId ? !allOn : marked(c, i, k)));
}

export interface SelectedEntry {
  category: Category;
  item: CleanItem;
  key: string;
}

const trimmedPath = (path: string | undefined): string => (path ?? '').replace(/\/+$/, '');

/**
 * The selected, selectable items with everything below a selected container and every
 * later item at an already kept path left out (a folder listed in two categories is
 * cleaned once), shortest path first (equal lengths keep list order).
 */
export function effectiveSelection(categories: Category[], selection: PageSelection): SelectedEntry[] {
  const collected: SelectedEntry[] = [];
  for (const category of categories) {
    for (const item of itemsOf(category)) {
      if (isItemSelected(selection, category.id, item)) collected.push({ category, item, key: itemKey(item) });
    }
  }
  const sorted = collected
    .map((entry, index) => ({ entry, index, path: trimmedPath(entry.item.path) }))
    .sort((a, b) => a.path.length - b.path.length || a.index - b.index);
  const keptContainers: string[] = [];
  const keptPaths = new Set<string>();
  const kept: SelectedEntry[] = [];
  for (const { entry, path } of sorted) {
    const inside = keptContainers.some((parent) => parent !== path && path.startsWith(`${parent}/`));
    // Items without a path are told apart by their keys only.
    if (inside || (path !== '' && keptPaths.has(path))) continue;
    kept.push(entry);
    keptPaths.add(path);
    if (isContainer(entry.item)) keptContainers.push(path);
  }
  return kept;
}

export interface SelectionFigures {
  size: number;
  count: number;
}

export function selectionFigures(entries: SelectedEntry[]): SelectionFigures {
  return { size: entries.reduce((sum, e) => sum + (e.item.size || 0), 0), count: entries.length };
}

/** Figures of the effective selection over `categories`: what a click that sets `selection` frees. */
export function effectiveFigures(categories: Category[], selection: PageSelection): SelectionFigures {
  return selectionFigures(effectiveSelection(categories, selection));
}

/** Figures of one category's own effective selection. */
export function categoryFigures(category: Category, selection: PageSelection): SelectionFigures {
  return effectiveFigures([category], selection);
}

export function categoryCheckState(category: Category, selection: PageSelection): TriState {
  const selectable = itemsOf(category).filter(isSelectable);
  if (selectable.length > 0 && selectable.every((item) => isItemSelected(selection, category.id, item))) return 'checked';
  return categoryFigures(category, selection).count === 0 ? 'unchecked' : 'partial';
}
