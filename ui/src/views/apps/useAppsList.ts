// The app list's life: the page-wide cache, loading (forced by the refresh button), the
// search, and the sort key read from and saved to the preferences.
import { useCallback, useEffect, useState } from 'react';
import { getPrefs, listInstalledApps, setPrefs } from '@/lib/commands';
import { errorMessageOr } from '@/lib/errors';
import { useMounted } from '@/lib/useMounted';
import { useI18n } from '@/i18n/I18nProvider';
import { appsCache, forgetCachedApp } from './appsCache';
import { isAppSortKey, type AppSortKey, type InstalledApp } from './appsModel';

export function useAppsList() {
  const { t, locale } = useI18n();
  const [apps, setApps] = useState<InstalledApp[]>(() => appsCache.apps ?? []);
  const [shown, setShown] = useState(() => appsCache.apps !== null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const [search, setSearchState] = useState(appsCache.search);
  const [sort, setSortState] = useState<AppSortKey>(appsCache.sort);
  const [selected, setSelectedState] = useState<string | null>(appsCache.selectedPath);
  const mounted = useMounted();

  useEffect(() => {
    let live = true;
    getPrefs<{ appSortKey?: unknown }>()
      .then((prefs) => {
        if (live && isAppSortKey(prefs?.appSortKey)) {
          appsCache.sort = prefs.appSortKey;
          setSortState(prefs.appSortKey);
        }
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [locale]);

  const load = useCallback(
    async (force: boolean) => {
      setShown(true);
      if (!force && appsCache.apps) {
        setApps(appsCache.apps);
        setSelectedState(appsCache.selectedPath ?? appsCache.apps[0]?.path ?? null);
        setLoading(false);
        return;
      }
      setLoading(true);
      setError('');
      try {
        const list = await listInstalledApps<InstalledApp[]>();
        appsCache.apps = list;
        if (appsCache.selectedPath === null) appsCache.selectedPath = list[0]?.path ?? null;
        if (!mounted.current) return;
        setApps(list);
        setSelectedState((current) => current ?? appsCache.selectedPath);
      } catch (err) {
        if (mounted.current) setError(errorMessageOr(err, t('apps.loadFailed')));
      } finally {
        if (mounted.current) setLoading(false);
      }
    },
    [mounted, t],
  );

  const setSearch = (text: string) => {
    appsCache.search = text;
    setSearchState(text);
  };
  const select = (path: string) => {
    appsCache.selectedPath = path;
    setSelectedState(path);
  };
  const setSort = (key: AppSortKey) => {
    appsCache.sort = key;
    setSortState(key);
    getPrefs<Record<string, unknown>>()
      .then((prefs) => setPrefs({ ...prefs, appSortKey: key }))
      .catch(() => undefined);
  };
  /** After an uninstall that took the bundle: the app leaves the list. */
  const forget = (path: string) => {
    forgetCachedApp(path);
    setApps((list) => list.filter((app) => app.path !== path));
    setSelectedState((current) => (current === path ? null : current));
  };

  return { apps, shown, loading, error, search, sort, selected, load, setSearch, setSort, select, forget };
}
