// Selection operations on the loaded categories; each result is normalised.
import type { Dispatch, SetStateAction } from 'react';
import type { Category, PageSelection } from '@/lib/types';
import * as select from './selection';

export function useSelectionHandlers(categories: Category[], setSelections: Dispatch<SetStateAction<PageSelection>>) {
  return {
    onToggleItem: (categoryId: string, key: string) => setSelections((s) => select.toggleItem(categories, s, categoryId, key)),
    onToggleCat: (categoryId: string) => setSelections((s) => select.toggleCategory(categories, s, categoryId)),
    onSelectSafe: () => setSelections(select.selectSafe(categories)),
    onSelectRecommended: () => setSelections(select.recommendedSelection(categories)),
    onSelectItemIds: (ids: string[]) => setSelections(select.selectExactly(categories, ids)),
    onDeselectItemIds: (ids: string[]) => setSelections((s) => select.deselect(categories, s, ids)),
    onSelectAll: () => setSelections(select.selectAll(categories)),
  };
}

export type SelectionHandlers = ReturnType<typeof useSelectionHandlers>;
