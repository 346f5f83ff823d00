// AI verdicts per item key for an item dialog: a stored verdict is fetched when an item
// opens, a review asks for a new one, and a verdict that advises against cleaning takes
// its item out of the selection. The commands are absent while there is nothing to ask
// about (no scan, no plan).
import { useCallback, useRef, useState } from 'react';
import { plainErrorText } from '@/lib/errors';
import type { AiItemAnalysisResult } from '@/lib/types';
import { useMounted } from '@/lib/useMounted';
import { verdictDeselects, type VerdictState } from './verdicts';

export interface VerdictCommands {
  fetchStored: (itemId: string) => Promise<AiItemAnalysisResult | null>;
  analyze: (itemId: string) => Promise<AiItemAnalysisResult>;
}

export function useVerdicts(commands: VerdictCommands | null, deselect: (itemId: string) => void) {
  const [verdicts, setVerdicts] = useState<Record<string, VerdictState>>({});
  const mounted = useMounted();
  const verdictsRef = useRef(verdicts);
  verdictsRef.current = verdicts;
  const deselectRef = useRef(deselect);
  deselectRef.current = deselect;

  const setVerdict = (key: string, state: VerdictState) => setVerdicts((v) => ({ ...v, [key]: state }));

  const apply = (key: string, itemId: string, verdict: AiItemAnalysisResult) => {
    if (!mounted.current) return;
    setVerdict(key, { kind: 'ready', result: verdict });
    if (verdictDeselects(verdict, itemId)) deselectRef.current(itemId);
  };

  /** Fetches the stored verdict of an item unless one is known or being asked for. */
  const open = (key: string, itemId: string) => {
    const known = verdictsRef.current[key]?.kind;
    if (!commands || known === 'ready' || known === 'loading') return;
    commands
      .fetchStored(itemId)
      .then((verdict) => verdict && apply(key, itemId, verdict))
      .catch(() => undefined);
  };

  const review = (key: string, itemId: string) => {
    if (!commands) return;
    setVerdict(key, { kind: 'loading' });
    commands
      .analyze(itemId)
      .then((verdict) => apply(key, itemId, verdict))
      .catch((err) => mounted.current && setVerdict(key, { kind: 'error', message: plainErrorText(err) }));
  };

  const fail = (key: string, message: string) => setVerdict(key, { kind: 'error', message });
  const latest = (key: string): VerdictState | undefined => verdictsRef.current[key];
  const clear = useCallback(() => setVerdicts({}), []);

  return { verdicts, latest, open, review, fail, clear };
}
