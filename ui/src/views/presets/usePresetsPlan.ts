// The one-click plan's life: planning (from the page-wide cache unless forced), the
// ticks, execution with its progress, and the forced re-plan after a success that
// keeps the result on the status card.
import { useCallback, useEffect, useRef, useState } from 'react';
import { executeDeepCleanPlan, planDeepClean } from '@/lib/commands';
import { errorMessageOr } from '@/lib/errors';
import { onDeepCleanProgress } from '@/lib/events';
import type { CleanProgressEvent } from '@/lib/types';
import { useMounted } from '@/lib/useMounted';
import { useI18n } from '@/i18n/I18nProvider';
import { clearPresetsCache, readPresetsCache, writeCachedTicks, writePresetsCache } from './presetsCache';
import { clearGroup, defaultTicks, selectRecommended, toggleTick, type DeepCleanGroup, type DeepCleanItem, type DeepCleanPlan, type DeepCleanResult } from './presetsModel';

/** `onExecuted` runs once a run moved files, whether or not the view is still shown. */
export function usePresetsPlan({ onNewPlan, onExecuted }: { onNewPlan(): void; onExecuted(): void }) {
  const { t } = useI18n();
  const [plan, setPlan] = useState<DeepCleanPlan | null>(() => readPresetsCache().plan);
  const [ticks, setTicksState] = useState<string[]>(() => readPresetsCache().ticks);
  const [shown, setShown] = useState(() => readPresetsCache().plan !== null);
  const [planning, setPlanning] = useState(false);
  const [executing, setExecuting] = useState(false);
  const [error, setError] = useState('');
  const [progress, setProgress] = useState<CleanProgressEvent | null>(null);
  const [result, setResult] = useState<DeepCleanResult | null>(null);
  const mounted = useMounted();
  const executingRef = useRef(false);
  const ticksRef = useRef(ticks);
  const newPlanRef = useRef(onNewPlan);
  newPlanRef.current = onNewPlan;
  const executedRef = useRef(onExecuted);
  executedRef.current = onExecuted;
  // Settles once the progress events are followed: an execution starts only then.
  const following = useRef<Promise<unknown>>(Promise.resolve());


  // Every event replaces the last one; they are not told apart by job.
  useEffect(() => {
    let live = true;
    let stop: (() => void) | null = null;
    following.current = onDeepCleanProgress((event) => live && setProgress(event))
      .then((unsubscribe) => (live ? (stop = unsubscribe) : unsubscribe()))
      .catch(() => undefined);
    return () => {
      live = false;
      stop?.();
    };
  }, []);

  const setTicks = useCallback((next: string[]) => {
    ticksRef.current = next;
    writeCachedTicks(next);
    setTicksState(next);
  }, []);

  const loadPlan = useCallback(
    async (force: boolean, afterExecution = false) => {
      setShown(true);
      const cached = readPresetsCache();
      if (!force && cached.plan) {
        setPlan(cached.plan);
        setTicks(cached.ticks);
        setPlanning(false);
        return;
      }
      setPlanning(true);
      setError('');
      setProgress(null);
      if (!afterExecution) setResult(null);
      try {
        const next = await planDeepClean<DeepCleanPlan>();
        const nextTicks = defaultTicks(next);
        writePresetsCache(next, nextTicks);
        if (!mounted.current) return;
        setPlan(next);
        setTicks(nextTicks);
        newPlanRef.current();
      } catch (err) {
        if (mounted.current) setError(errorMessageOr(err, t('presets.planFailed')));
      } finally {
        if (mounted.current) setPlanning(false);
      }
    },
    [mounted, setTicks, t],
  );

  const changeTicks = (change: (ticks: string[]) => string[]) => {
    if (executingRef.current) return;
    setTicks(change(ticksRef.current));
  };

  const execute = async () => {
    const selected = ticksRef.current;
    if (selected.length === 0 || executingRef.current) return;
    executingRef.current = true;
    setExecuting(true);
    setError('');
    setResult(null);
    try {
      await following.current;
      const outcome = await executeDeepCleanPlan<DeepCleanResult>([...selected]);
      clearPresetsCache();
      executedRef.current();
      if (!mounted.current) return;
      setResult(outcome);
      executingRef.current = false;
      setExecuting(false);
      await loadPlan(true, true);
    } catch (err) {
      if (mounted.current) setError(errorMessageOr(err, t('presets.cleanFailed')));
    } finally {
      executingRef.current = false;
      if (mounted.current) setExecuting(false);
    }
  };

  return {
    plan,
    ticks,
    shown,
    planning,
    executing,
    error,
    progress,
    result,
    loadPlan,
    execute,
    toggle: (item: DeepCleanItem) => changeTicks((ticks) => toggleTick(ticks, item)),
    selectRecommended: (group: DeepCleanGroup) => changeTicks((ticks) => selectRecommended(ticks, group)),
    clearGroup: (group: DeepCleanGroup) => changeTicks((ticks) => clearGroup(ticks, group)),
    /** A verdict that takes the item out of the ticks. */
    untick: (id: string) => setTicks(ticksRef.current.filter((tick) => tick !== id)),
  };
}
