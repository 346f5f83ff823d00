// The item dialog of the one-click view: the target, the AI verdicts by item id (a
// non-confident AI verdict unticks the item) and the feedback records.
import { useCallback, useRef, useState } from 'react';
import { analyzeDeepCleanItemWithAi, getDeepCleanItemAnalysisResult, recordAiFeedback } from '@/lib/commands';
import { plainErrorText } from '@/lib/errors';
import type { AiItemAnalysisResult } from '@/lib/types';
import { useMounted } from '@/lib/useMounted';
import { useI18n } from '@/i18n/I18nProvider';
import { deepCleanItemFeedback, verdictDeselects, type FeedbackState, type Rating, type VerdictState } from '@/views/itemDetails/verdicts';
import type { DeepCleanGroup, DeepCleanItem, DeepCleanPlan } from './presetsModel';

export function usePresetItemReview(plan: DeepCleanPlan | null, untick: (id: string) => void) {
  const { t } = useI18n();
  const [verdicts, setVerdicts] = useState<Record<string, VerdictState>>({});
  const [feedback, setFeedback] = useState<Record<string, FeedbackState>>({});
  const [target, setTarget] = useState<{ groupId: string; itemId: string } | null>(null);
  const mounted = useMounted();
  const verdictsRef = useRef(verdicts);
  verdictsRef.current = verdicts;
  const untickRef = useRef(untick);
  untickRef.current = untick;


  const setVerdict = (id: string, state: VerdictState) => setVerdicts((v) => ({ ...v, [id]: state }));

  const applyVerdict = (item: DeepCleanItem, verdict: AiItemAnalysisResult) => {
    if (!mounted.current) return;
    setVerdict(item.id, { kind: 'ready', result: verdict });
    if (verdictDeselects(verdict, item.id)) untickRef.current(item.id);
  };

  const open = (group: DeepCleanGroup, item: DeepCleanItem) => {
    setTarget({ groupId: group.id, itemId: item.id });
    const known = verdictsRef.current[item.id]?.kind;
    if (plan && known !== 'ready' && known !== 'loading') {
      getDeepCleanItemAnalysisResult<AiItemAnalysisResult | null>(plan.id, item.id)
        .then((verdict) => verdict && applyVerdict(item, verdict))
        .catch(() => undefined);
    }
  };

  const review = (item: DeepCleanItem) => {
    if (!plan) return setVerdict(item.id, { kind: 'error', message: t('presets.missingPlan') });
    if (item.protected) return;
    setVerdict(item.id, { kind: 'loading' });
    analyzeDeepCleanItemWithAi<AiItemAnalysisResult>(plan.id, item.id)
      .then((verdict) => applyVerdict(item, verdict))
      .catch((err) => mounted.current && setVerdict(item.id, { kind: 'error', message: plainErrorText(err) }));
  };

  const rate = (group: DeepCleanGroup, item: DeepCleanItem, rating: Rating) => {
    const verdict = verdictsRef.current[item.id];
    if (verdict?.kind !== 'ready') return;
    const record = deepCleanItemFeedback({
      planId: plan?.id ?? null,
      itemId: item.id,
      groupId: group.id,
      groupLabel: group.label,
      itemLabel: item.label,
      risk: item.risk,
      requiresConfirmation: item.requiresConfirmation,
      sizeBytes: item.sizeBytes,
      rating,
      verdict: verdict.result,
    });
    const set = (state: FeedbackState) => setFeedback((f) => ({ ...f, [item.id]: state }));
    set({ kind: 'saving', rating });
    recordAiFeedback(record)
      .then(() => mounted.current && set({ kind: 'saved', rating }))
      .catch(() => mounted.current && set({ kind: 'error', rating }));
  };

  // A new plan starts without verdicts, feedback or an open dialog.
  const reset = useCallback(() => {
    setVerdicts({});
    setFeedback({});
    setTarget(null);
  }, []);

  const group = target ? plan?.groups.find((g) => g.id === target.groupId) : undefined;
  const item = target ? group?.items.find((i) => i.id === target.itemId) : undefined;

  return { verdicts, feedback, target: group && item ? { group, item } : null, open, review, rate, close: () => setTarget(null), reset };
}
