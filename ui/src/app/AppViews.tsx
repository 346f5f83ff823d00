// The view the page shows for its current place.
import type { ReactNode } from 'react';
import type { RunningScan } from '@/views/scan/runningScan';
import { useI18n } from '@/i18n/I18nProvider';
import { categoryLabel } from '@/i18n/labels';
import { OverviewView } from '@/views/OverviewView';
import { PlaceholderView } from '@/views/PlaceholderView';
import { AppsView } from '@/views/apps/AppsView';
import { AssistantView } from '@/views/assistant/AssistantView';
import { ScanRequiredView } from '@/views/ScanRequiredView';
import { CategoryDetailView } from '@/views/results/CategoryDetailView';
import { CleaningView } from '@/views/cleaning/CleaningView';
import { HistoryView } from '@/views/history/HistoryView';
import { PresetsView } from '@/views/presets/PresetsView';
import { OptimizationView } from '@/views/optimization/OptimizationView';
import { ResultsView } from '@/views/results/ResultsView';
import { ScanView } from '@/views/scan/ScanView';
import { SettingsView } from '@/views/settings/SettingsView';
import { CLEANUP_CATEGORY_IDS, viewTitleKey, type ViewId } from './navigation';
import type { PageData } from './usePageData';
import type { Navigate } from './useNavigation';
import type { SelectionHandlers } from './useSelectionHandlers';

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

export interface AppViewsProps {
  view: ViewId;
  page: PageData;
  selection: SelectionHandlers;
  running: RunningScan | null;
  navigate: Navigate;
  followRoute(target: unknown): void;
  onBackToResults(): void;
}

export function AppViews({ view, page, selection, running, navigate, followRoute, onBackToResults }: AppViewsProps): ReactNode {
  const { t } = useI18n();
  const { categories, selections, lastScan } = page;
  if (view === 'overview') {
    return (
      <OverviewView
        disk={page.disk}
        categories={categories}
        lastScan={lastScan}
        runningScan={running}
        onStartScan={() => navigate('scanning')}
        onStartSafeClean={() => navigate('presets')}
        onNavigate={followRoute}
      />
    );
  }
  if (view === 'scanning') return <ScanView onComplete={page.onScanComplete} />;
  if (view === 'results') {
    return (
      <ResultsView
        categories={categories}
        selections={selections}
        scanId={lastScan?.scanId ?? null}
        permissionDiagnostics={lastScan?.permissionDiagnostics ?? null}
        {...selection}
        onClean={page.onClean}
        onOpenCat={(id) => navigate(id)}
      />
    );
  }
  if (view === 'cleaning') {
    return (
      <CleaningView
        itemIds={page.pendingClean.itemIds}
        totalSize={page.pendingClean.totalSize}
        onComplete={page.onCleanComplete}
        onDone={() => navigate('overview', { replace: true })}
      />
    );
  }
  if (view === 'presets') return <PresetsView onItemsRemoved={page.onItemsRemoved} />;
  if (view === 'apps') return <AppsView onItemsRemoved={page.onItemsRemoved} />;
  if (view === 'optimization') return <OptimizationView onNavigate={followRoute} />;
  if (view === 'history') return <HistoryView />;
  if (view === 'assistant') {
    const apply = (ids: string[]) => {
      selection.onSelectItemIds(ids);
      navigate('results');
    };
    return <AssistantView scanId={lastScan?.scanId ?? null} onApplyRecommendation={apply} />;
  }
  if (view === 'settings') return <SettingsView permissions={page.permissions} onPermissionsChange={page.setPermissions} />;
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
        onToggleItem={selection.onToggleItem}
        onToggleCat={selection.onToggleCat}
        onClean={page.onClean}
        onBack={onBackToResults}
      />
    );
  }
  return null;
}
