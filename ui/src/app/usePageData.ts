// What the page as a whole knows: the disk, the permissions, the last scan with its
// categories and the user's selection in them, and the items handed to the cleaning
// view. Loaded at start and on refresh; a finished scan updates it, and so does
// whatever removed files: a clean, a one-click run, an uninstall.
import { useCallback, useEffect, useRef, useState } from 'react';
import { getAppSnapshot, getScanResults } from '@/lib/commands';
import type { Category, CleanProgressEvent, DiskUsage, LastScanSummary, PageSelection, PermissionState, ScanResult } from '@/lib/types';
import { EMPTY_DISK, goneItemIds, recommendedSelection, removeCleanedItems, summarizeScan, UNKNOWN_PERMISSIONS, visibleCategories } from './pageState';
import * as select from './selection';
import type { Navigate } from './useNavigation';

export interface PendingClean {
  itemIds: string[];
  totalSize: number;
}

export function usePageData(navigate: Navigate) {
  const [refreshing, setRefreshing] = useState(false);
  const [disk, setDisk] = useState<DiskUsage>(EMPTY_DISK);
  const [permissions, setPermissions] = useState<PermissionState>(UNKNOWN_PERMISSIONS);
  const [categories, setCategories] = useState<Category[]>([]);
  const [lastScan, setLastScan] = useState<LastScanSummary | null>(null);
  const [selections, setSelections] = useState<PageSelection>({});
  const [pendingClean, setPendingClean] = useState<PendingClean>({ itemIds: [], totalSize: 0 });
  const mounted = useRef(false);
  const refreshingRef = useRef(false);
  // What the page shows now, for native answers that arrive after later renders.
  const shown = useRef({ categories, selections, lastScan });
  shown.current = { categories, selections, lastScan };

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
    return () => {
      mounted.current = false;
    };
  }, [reloadAppState]);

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

  const dropGone = useCallback((goneIds: string[]) => {
    const next = removeCleanedItems(shown.current.categories, shown.current.selections, goneIds);
    setCategories(next.categories);
    setSelections(next.selection);
  }, []);

  /**
   * After files left the disk (a clean, a one-click run, an uninstall): the native side
   * has dropped what was removed, what lay inside it and the categories left empty from
   * the stored scan, so the page reads it again and drops the same. `surelyGone` goes
   * even when the reload fails. The disk figures are read again too.
   */
  const forgetRemoved = useCallback(
    (surelyGone: string[]) => {
      const fallback = () => dropGone(surelyGone);
      getScanResults(shown.current.lastScan?.scanId)
        .then((result) => {
          if (!mounted.current) return;
          if (!result) return fallback();
          dropGone([...surelyGone, ...goneItemIds(shown.current.categories, visibleCategories(result.categories))]);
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
    [dropGone],
  );

  // Without failures every cleaned item is gone, whatever the reload says.
  const onCleanComplete = useCallback(
    (event: CleanProgressEvent) => forgetRemoved(event.failedCount === 0 ? pendingClean.itemIds : []),
    [forgetRemoved, pendingClean],
  );

  /** A one-click run or an uninstall moved files to the Trash. */
  const onItemsRemoved = useCallback(() => forgetRemoved([]), [forgetRemoved]);

  return {
    disk,
    permissions,
    setPermissions,
    categories,
    lastScan,
    selections,
    setSelections,
    pendingClean,
    refreshing,
    refresh,
    onScanComplete,
    onClean,
    onCleanComplete,
    onItemsRemoved,
  };
}

export type PageData = ReturnType<typeof usePageData>;
