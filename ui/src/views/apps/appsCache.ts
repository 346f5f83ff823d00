// The page-wide state of the apps view: it outlives the view, so coming back shows the
// list, search, sort and selection at once.
import type { AppSortKey, InstalledApp } from './appsModel';

export const appsCache: {
  apps: InstalledApp[] | null;
  search: string;
  sort: AppSortKey;
  selectedPath: string | null;
} = { apps: null, search: '', sort: 'size', selectedPath: null };

/** The app leaves the cached list; a selection of it is cleared. */
export function forgetCachedApp(path: string): void {
  if (appsCache.apps) appsCache.apps = appsCache.apps.filter((app) => app.path !== path);
  if (appsCache.selectedPath === path) appsCache.selectedPath = null;
}
