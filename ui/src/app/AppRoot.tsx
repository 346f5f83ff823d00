// The page's frame: the sidebar, the toolbar and the view for the current place, over
// the page-wide data and navigation hooks.
import { useEffect, useLayoutEffect, useState } from 'react';
import { useI18n } from '@/i18n/I18nProvider';
import { categoryLabel } from '@/i18n/labels';
import { useFocusLanding, watchFocus } from '@/lib/focusLanding';
import { useRunningScan, watchRunningScans } from '@/views/scan/runningScan';
import { AboutDialog } from './AboutDialog';
import { AppViews } from './AppViews';
import { installAppearanceWatcher } from './appearance';
import { BrowserDialogHost } from './BrowserDialogHost';
import { activeSidebarEntry, backToResults, goBack, goForward, showsToolbar, sidebarTarget, viewTitleKey } from './navigation';
import { Sidebar } from './Sidebar';
import { Toolbar } from './Toolbar';
import { useAppVersion } from './useAppVersion';
import { useMenuCommands } from './useMenuCommands';
import { useFollowRoute, useNavigation } from './useNavigation';
import { usePageData } from './usePageData';
import { useSelectionHandlers } from './useSelectionHandlers';

export function AppRoot() {
  const { t } = useI18n();
  const { nav, setNav, navigate } = useNavigation();
  const page = usePageData(navigate);
  const selection = useSelectionHandlers(page.categories, page.setSelections);
  const followRoute = useFollowRoute(navigate, page.categories);
  const [aboutOpen, setAboutOpen] = useState(false);
  const version = useAppVersion();

  useLayoutEffect(() => installAppearanceWatcher(), []);
  useLayoutEffect(() => watchFocus(), []);
  // Scans the page did not start itself (it was reloaded while one ran) are shown too.
  useEffect(() => watchRunningScans(), []);
  const running = useRunningScan();
  useMenuCommands(navigate, setAboutOpen);

  const { view } = nav;
  // A view without a heading of its own gives a lost focus to the main region.
  const mainRegion = useFocusLanding<HTMLElement>(view);
  const viewTitle = (() => {
    const key = viewTitleKey(view);
    if (key) return t(key);
    const category = page.categories.find((c) => c.id === view);
    return category ? categoryLabel(category.id, t, category.label) : '';
  })();

  useEffect(() => {
    document.title = `Pellacor Tarnel — ${viewTitle}`;
  }, [viewTitle]);

  return (
    <div className="app-shell">
      <Sidebar
        disk={page.disk}
        categories={page.categories}
        scanned={page.lastScan !== null}
        active={activeSidebarEntry(view)}
        onSelect={(entry) => navigate(sidebarTarget(entry))}
      />
      <main ref={mainRegion} tabIndex={-1} className="relative flex min-w-0 flex-1 flex-col overflow-hidden outline-none" data-view={view}>
        {showsToolbar(view) && (
          <Toolbar
            title={viewTitle}
            canBack={nav.past.length > 0}
            canForward={nav.future.length > 0}
            refreshing={page.refreshing}
            onBack={() => setNav(goBack)}
            onForward={() => setNav(goForward)}
            onRefresh={() => void page.refresh()}
          />
        )}
        <div className="relative min-h-0 flex-1">
          <AppViews
            view={view}
            page={page}
            selection={selection}
            running={running}
            navigate={navigate}
            followRoute={followRoute}
            onBackToResults={() => setNav(backToResults)}
          />
        </div>
      </main>
      <AboutDialog open={aboutOpen} version={version} onOpenChange={setAboutOpen} />
      <BrowserDialogHost />
    </div>
  );
}
