// The uninstall dialog's life: planning one app, the ticks, execution and the result.
import { useRef, useState } from 'react';
import { executeUninstallPlan, planUninstallApp } from '@/lib/commands';
import { errorMessageOr } from '@/lib/errors';
import { useMounted } from '@/lib/useMounted';
import { useI18n } from '@/i18n/I18nProvider';
import { defaultTicks, removedBundle, toggleTick, type InstalledApp, type UninstallCandidate, type UninstallResult } from './appsModel';

/** `onItemsMoved` runs once files went to the Trash, whether or not the dialog is still open. */
export function useUninstall(onBundleRemoved: (app: InstalledApp) => void, onItemsMoved: () => void) {
  const { t } = useI18n();
  const [target, setTarget] = useState<InstalledApp | null>(null);
  const [candidates, setCandidates] = useState<UninstallCandidate[] | null>(null);
  const [ticks, setTicks] = useState<string[]>([]);
  const [planning, setPlanning] = useState(false);
  const [executing, setExecuting] = useState(false);
  const [error, setError] = useState('');
  const [result, setResult] = useState<UninstallResult | null>(null);
  const mounted = useMounted();
  const busy = useRef(false);

  const open = async (app: InstalledApp) => {
    setTarget(app);
    setCandidates(null);
    setTicks([]);
    setError('');
    setResult(null);
    setPlanning(true);
    busy.current = true;
    try {
      const plan = await planUninstallApp<UninstallCandidate>(app.path);
      if (!mounted.current) return;
      setCandidates(plan.items);
      setTicks(defaultTicks(plan.items));
    } catch (err) {
      if (mounted.current) setError(errorMessageOr(err, t('apps.planFailed')));
    } finally {
      busy.current = false;
      if (mounted.current) setPlanning(false);
    }
  };

  const toggle = (candidate: UninstallCandidate) => {
    if (executing || result || candidate.protected) return;
    setTicks((current) => toggleTick(current, candidate));
  };

  const execute = async () => {
    if (!target || ticks.length === 0 || busy.current) return;
    busy.current = true;
    setExecuting(true);
    setError('');
    setResult(null);
    try {
      const outcome = await executeUninstallPlan<UninstallResult>(target.path, [...ticks]);
      if (removedBundle(outcome)) onBundleRemoved(target);
      if (outcome.removedItems.length > 0) onItemsMoved();
      if (mounted.current) setResult(outcome);
    } catch (err) {
      if (mounted.current) setError(errorMessageOr(err, t('apps.uninstallFailed')));
    } finally {
      busy.current = false;
      if (mounted.current) setExecuting(false);
    }
  };

  const close = () => {
    if (planning || executing) return;
    setTarget(null);
    setCandidates(null);
    setTicks([]);
    setError('');
    setResult(null);
  };

  return { target, candidates, ticks, planning, executing, error, result, open, toggle, execute, close };
}
