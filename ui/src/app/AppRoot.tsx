import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { appVersion, openExternal, type Unsubscribe } from '@/lib/bridge';
import { getAppSnapshot, getScanResults, prepareProblemReport } from '@/lib/commands';
import { onMenuAbout, onMenuDashboard, onMenuFeedback, onMenuNewScan, onMenuSettings } from '@/lib/events';
import { supportMailtoUrl } from '@/lib/support';
import type { Category, CleanProgressEvent, DiskUsage, LastScanSummary, PageSelection, PermissionState, ScanResult } from '@/lib/types';
import { useI18n } from '@/i18n/I18nProvider';
import { categoryLabel } from '@/i18n/labels';
import { OverviewView } from '@/views/OverviewView';
import { PlaceholderView } from '@/views/PlaceholderView';
import { AppsView } from '@/views/apps/AppsView';
import { ScanRequiredView } from '@/views/ScanRequiredView';
import { CategoryDetailView } from '@/views/results/CategoryDetailView';
import { CleaningView } from '@/views/cleaning/CleaningView';
import { HistoryView } from '@/views/history/HistoryView';
import { PresetsView } from '@/views/presets/PresetsView';
import { OptimizationView } from '@/views/optimization/OptimizationView';
import { ResultsView } from '@/views/results/ResultsView';
import { useRunningScan, watchRunningScans } from '@/views/scan/runningScan';
import { ScanView } from '@/views/scan/ScanView';
import { SettingsView } from '@/views/settings/SettingsView';
import { AboutDialog } from './AboutDialog';
import { installAppearanceWatcher } from './appearance';
import { BrowserDialogHost } from './BrowserDialogHost';
import {
  activeSidebarEntry,
  backToResults,
  CLEANUP_CATEGORY_IDS,
  goBack,
  goForward,
  initialNav,
  isRouteTarget,
  navigateTo,
  showsToolbar,
  sidebarTarget,
  viewTitleKey,
  type ViewId,
} from './navigation';
import {
  EMPTY_DISK,
  goneItemIds,
  recommendedSelection,
  removeCleanedItems,
  summarizeScan,
  UNKNOWN_PERMISSIONS,
  visibleCategories,
} from './pageState';
import * as select from './selection';
import { Sidebar } from './Sidebar';
import { Toolbar } from './Toolbar';

declare global {
  interface Window {
    __PELLACOR_ROUTE__?: (target: unknown) => void;
  }
}

export interface PendingClean {
  itemIds: string[];
  totalSize: number;
}

// The loaded categories, for code that names category views outside the root.
let loadedCategories: Category[] = [];
export function currentCategories(): Category[] {
  return loadedCategories;
}

const PLACEHOLDER_ICONS: Record<string, string> = {
  scanning: 'scan',
  results: 'doc',
  assistant: 'brain',
  apps: 'app',
  presets: 'trash',
  optimization: 'chip',
  history: 'clock',
  cleaning: 'trash',
  settings: 'gear',
};

export function AppRoot() {
  const { t } = useI18n();
  const [nav, setNav] = useState(initialNav);
  const [refreshing, setRefreshing] = useState(false);
  const [disk, setDisk] = useState<DiskUsage>(EMPTY_DISK);
  const [permissions, setPermissions] = useState<PermissionState>(UNKNOWN_PERMISSIONS);
  const [categories, setCategories] = useState<Category[]>([]);
  const [lastScan, setLastScan] = useState<LastScanSummary | null>(null);
  const [selections, setSelections] = useState<PageSelection>({});
  const [pendingClean, setPendingClean] = useState<PendingClean>({ itemIds: [], totalSize: 0 });
  const [aboutOpen, setAboutOpen] = useState(false);
  const [version, setVersion] = useState('0.1.0');
  const mounted = useRef(false);
  const refreshingRef = useRef(false);

  useLayoutEffect(() => installAppearanceWatcher(), []);
  // Scans the page did not start itself (it was reloaded while one ran) are shown too.
  useEffect(() => watchRunningScans(), []);
  const running = useRunningScan();

  useEffect(() => {
    loadedCategories = categories;
  }, [categories]);

  const navigate = useCallback((view: ViewId, options: { replace?: boolean } = {}) => {
    setNav((state) => navigateTo(state, view, options.replace ?? false));
  }, []);

  // Targets that come with data are followed only when they name a view that exists.
  const followRoute = useCallback(
    (target: unknown) => {
      if (isRouteTarget(target, loadedCategories.map((c) => c.id))) navigate(target);
    },
    [navigate],
  );

  // Test hook, like the bridge's: only present when a test has put canned answers in place.
  useEffect(() => {
    if (!window.__PELLACOR_CANNED__) return;
    window.__PELLACOR_ROUTE__ = followRoute;
    return () => {
      delete window.__PELLACOR_ROUTE__;
    };
  }, [followRoute]);

  const reloadAppState = useCallback(async () => {
    try {
      const snapshot = await getAppSnapshot();
      if (!mounted.current) return;
      setDisk(snapshot.disk ?? EMPTY_DISK);
      setPermissions(snapshot.permissions ?? UNKNOWN_PERMISSIONS);
      setLastScan(snapshot.lastScan ?? null);
      const scanId = snapshot.lastScan?.scanId;
      if (!scanId) return;
      const result = await getScanResults(scanId);
      if (!mounted.current || !result) return;
      const kept = visibleCategories(result.categories);
      setCategories(kept);
      setSelections(recommendedSelection(kept));
    } catch {
      // A failed load keeps what was set before it.
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    void reloadAppState();
    appVersion()
      .then((v) => mounted.current && setVersion(v))
      .catch(() => undefined);
    return () => {
      mounted.current = false;
    };
  }, [reloadAppState]);

  useEffect(() => {
    let live = true;
    const stops: Unsubscribe[] = [];
    const keep = (subscription: Promise<Unsubscribe>) =>
      subscription
        .then((stop) => (live ? stops.push(stop) : stop()))
        .catch(() => undefined);
    keep(onMenuSettings(() => navigate('settings')));
    keep(onMenuNewScan(() => navigate('scanning')));
    keep(onMenuDashboard(() => navigate('overview')));
    keep(onMenuAbout(() => setAboutOpen(true)));
    keep(
      onMenuFeedback(() => {
        prepareProblemReport().catch(() => {
          // The mail program still gets a draft, through the default handler.
          openExternal(supportMailtoUrl('Pellacor Tarnel feedback')).catch(() => undefined);
        });
      }),
    );
    return () => {
      live = false;
      stops.forEach((stop) => stop());
    };
  }, [navigate]);

  const refresh = useCallback(async () => {
    if (refreshingRef.current) return;
    refreshingRef.current = true;
    setRefreshing(true);
    try {
      await reloadAppState();
    } finally {
      refreshingRef.current = false;
      if (mounted.current) setRefreshing(false);
    }
  }, [reloadAppState]);

  const onScanComplete = useCallback(
    (result: ScanResult) => {
      const kept = visibleCategories(result.categories);
      setCategories(kept);
      setSelections(recommendedSelection(kept));
      setLastScan(summarizeScan(result, kept));
      navigate('results', { replace: true });
    },
    [navigate],
  );

  const onClean = useCallback(() => {
    const entries = select.effectiveSelection(categories, selections);
    if (entries.length === 0) return;
    setPendingClean({ itemIds: entries.map((e) => e.item.id), totalSize: select.selectionFigures(entries).size });
    navigate('cleaning');
  }, [categories, selections, navigate]);

  // Selection operations on the loaded categories; each result is normalised.
  const selectionHandlers = {
    onToggleItem: (categoryId: string, key: string) => setSelections((s) => select.toggleItem(categories, s, categoryId, key)),
    onToggleCat: (categoryId: string) => setSelections((s) => select.toggleCategory(categories, s, categoryId)),
    onSelectSafe: () => setSelections(select.selectSafe(categories)),
    onSelectRecommended: () => setSelections(select.recommendedSelection(categories)),
    onSelectItemIds: (ids: string[]) => setSelections(select.selectExactly(categories, ids)),
    onDeselectItemIds: (ids: string[]) => setSelections((s) => select.deselect(categories, s, ids)),
    onSelectAll: () => setSelections(select.selectAll(categories)),
  };

  const onCleanComplete = useCallback(
    (event: CleanProgressEvent) => {
      const dropCleaned = (cleanedIds: string[]) => {
        const next = removeCleanedItems(categories, selections, cleanedIds);
        setCategories(next.categories);
        setSelections(next.selection);
      };
      // The native side has dropped what it removed (and what lay inside it) from the
      // stored scan; the reloaded scan says which items are gone, failures included.
      // Without failures every cleaned item is gone, whatever the reload says.
      const surelyGone = event.failedCount === 0 ? pendingClean.itemIds : [];
      const fallback = () => dropCleaned(surelyGone);
      getScanResults(lastScan?.scanId)
        .then((result) => {
          if (!mounted.current) return;
          if (!result) return fallback();
          dropCleaned([...surelyGone, ...goneItemIds(categories, visibleCategories(result.categories))]);
        })
        .catch(() => mounted.current && fallback());
      getAppSnapshot()
        .then((snapshot) => {
          if (!mounted.current) return;
          setDisk(snapshot.disk ?? EMPTY_DISK);
          setPermissions(snapshot.permissions ?? UNKNOWN_PERMISSIONS);
        })
        .catch(() => undefined);
    },
    [categories, selections, pendingClean, lastScan],
  );

  const { view } = nav;
  const viewTitle = (() => {
    const key = viewTitleKey(view);
    if (key) return t(key);
    const category = categories.find((c) => c.id === view);
    return category ? categoryLabel(category.id, t, category.label) : '';
  })();

  useEffect(() => {
    document.title = `Pellacor Tarnel — ${viewTitle}`;
  }, [viewTitle]);

  const renderView = (): ReactNode => {
    if (view === 'overview') {
      return (
        <OverviewView
          disk={disk}
          categories={categories}
          lastScan={lastScan}
          runningScan={running}
          onStartScan={() => navigate('scanning')}
          onStartSafeClean={() => navigate('presets')}
          onNavigate={followRoute}
        />
      );
    }
    if (view === 'scanning') return <ScanView onComplete={onScanComplete} />;
    if (view === 'results') {
      return (
        <ResultsView
          categories={categories}
          selections={selections}
          scanId={lastScan?.scanId ?? null}
          permissionDiagnostics={lastScan?.permissionDiagnostics ?? null}
          {...selectionHandlers}
          onClean={onClean}
          onOpenCat={(id) => navigate(id)}
        />
      );
    }
    if (view === 'cleaning') {
      return (
        <CleaningView
          itemIds={pendingClean.itemIds}
          totalSize={pendingClean.totalSize}
          onComplete={onCleanComplete}
          onDone={() => navigate('overview', { replace: true })}
        />
      );
    }
    if (view === 'presets') return <PresetsView />;
    if (view === 'apps') return <AppsView />;
    if (view === 'optimization') return <OptimizationView onNavigate={followRoute} />;
    if (view === 'history') return <HistoryView />;
    if (view === 'settings') return <SettingsView permissions={permissions} onPermissionsChange={setPermissions} />;
    const titleKey = viewTitleKey(view);
    if (titleKey) return <PlaceholderView view={view} title={t(titleKey)} icon={PLACEHOLDER_ICONS[view]} />;
    if (CLEANUP_CATEGORY_IDS.includes(view) && !categories.some((c) => c.id === view && (c.items?.length ?? 0) > 0)) {
      const loaded = categories.find((c) => c.id === view);
      return <ScanRequiredView categoryLabel={categoryLabel(view, t, loaded?.label)} onStartScan={() => navigate('scanning')} />;
    }
    if (categories.some((c) => c.id === view)) {
      return (
        <CategoryDetailView
          catId={view}
          categories={categories}
          selections={selections}
          onToggleItem={selectionHandlers.onToggleItem}
          onToggleCat={selectionHandlers.onToggleCat}
          onClean={onClean}
          onBack={() => setNav(backToResults)}
        />
      );
    }
    return null;
  };

  return (
    <div className="app-shell">
      <Sidebar
        disk={disk}
        categories={categories}
        scanned={lastScan !== null}
        active={activeSidebarEntry(view)}
        onSelect={(entry) => navigate(sidebarTarget(entry))}
      />
      <main className="relative flex min-w-0 flex-1 flex-col overflow-hidden" data-view={view}>
        {showsToolbar(view) && (
          <Toolbar
            title={viewTitle}
            canBack={nav.past.length > 0}
            canForward={nav.future.length > 0}
            refreshing={refreshing}
            onBack={() => setNav(goBack)}
            onForward={() => setNav(goForward)}
            onRefresh={() => void refresh()}
          />
        )}
        <div className="relative min-h-0 flex-1">{renderView()}</div>
      </main>
      <AboutDialog open={aboutOpen} version={version} onOpenChange={setAboutOpen} />
      <BrowserDialogHost />
    </div>
  );
}
