// In-memory navigation between views, with Back and Forward stacks.

export type ViewId = string;

export const FIXED_VIEWS = [
  'overview',
  'scanning',
  'results',
  'assistant',
  'apps',
  'presets',
  'optimization',
  'history',
  'cleaning',
  'settings',
] as const;

export const CLEANUP_CATEGORY_IDS = ['system-cache', 'app-cache', 'large-files', 'app-leftover', 'dev-data', 'mail'];

export function isFixedView(view: string): boolean {
  return (FIXED_VIEWS as readonly string[]).includes(view);
}

/**
 * Whether a target that came with data (a suggestion's route, a tile's id) may be
 * opened: one of the fixed views, or a category that is loaded.
 */
export function isRouteTarget(target: unknown, loadedCategoryIds: readonly string[]): target is ViewId {
  return typeof target === 'string' && (isFixedView(target) || loadedCategoryIds.includes(target));
}

export interface NavState {
  view: ViewId;
  past: ViewId[];
  future: ViewId[];
}

export const initialNav: NavState = { view: 'overview', past: [], future: [] };

export function navigateTo(state: NavState, view: ViewId, replace = false): NavState {
  if (view === state.view) return state;
  if (replace) return { ...state, view };
  return { view, past: [...state.past, state.view], future: [] };
}

export function goBack(state: NavState): NavState {
  if (state.past.length === 0) return state;
  const view = state.past[state.past.length - 1];
  return { view, past: state.past.slice(0, -1), future: [state.view, ...state.future] };
}

export function goForward(state: NavState): NavState {
  if (state.future.length === 0) return state;
  const [view, ...future] = state.future;
  return { view, past: [...state.past, state.view], future };
}

/** A category page's Back: to "results", stepping back in history when it came from there. */
export function backToResults(state: NavState): NavState {
  return state.past[state.past.length - 1] === 'results' ? goBack(state) : navigateTo(state, 'results');
}

export const SIDEBAR_ENTRIES = [
  { id: 'overview', label: 'nav.overview', icon: 'home' },
  { id: 'scan', label: 'nav.scan', icon: 'sparkle' },
  { id: 'presets', label: 'nav.presets', icon: 'trash' },
  { id: 'optimization', label: 'nav.systemOptimization', icon: 'chip' },
  { id: 'apps', label: 'nav.apps', icon: 'app' },
  { id: 'settings', label: 'nav.settings', icon: 'gear' },
] as const;

/** The view a sidebar entry opens. */
export function sidebarTarget(entry: string): ViewId {
  return entry === 'scan' ? 'scanning' : entry;
}

/** The sidebar entry marked for a view, or null. */
export function activeSidebarEntry(view: ViewId): string | null {
  if (view === 'scanning' || view === 'results' || view === 'cleaning') return 'scan';
  if (SIDEBAR_ENTRIES.some((e) => e.id === view)) return view;
  return null;
}

const TITLE_KEYS: Record<string, string> = {
  overview: 'nav.overview',
  scanning: 'nav.scan',
  results: 'view.results',
  assistant: 'view.assistant',
  apps: 'nav.apps',
  presets: 'nav.presets',
  optimization: 'nav.systemOptimization',
  history: 'nav.history',
  settings: 'nav.settings',
  cleaning: 'view.cleaning',
};

export function viewTitleKey(view: ViewId): string | null {
  return TITLE_KEYS[view] ?? null;
}

export function showsToolbar(view: ViewId): boolean {
  return view !== 'scanning' && view !== 'cleaning';
}
