// What the page as a whole knows: the disk, the permissions, the last scan with its
// categories and the user's selection in them, and the items handed to the cleaning
// view. Loaded at start and on refresh; a finished scan or clean updates it.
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
  };
}

export type PageData = ReturnType<typeof usePageData>;
