// The item dialog of the one-click view: the target, the AI verdicts by item id (a
// non-confident AI verdict unticks the item) and the feedback records.
import { useCallback, useState } from 'react';
import { analyzeDeepCleanItemWithAi, getDeepCleanItemAnalysisResult, recordAiFeedback } from '@/lib/commands';
import type { AiItemAnalysisResult } from '@/lib/types';
import { useMounted } from '@/lib/useMounted';
import { useI18n } from '@/i18n/I18nProvider';
import { useVerdicts } from '@/views/itemDetails/useVerdicts';
import { deepCleanItemFeedback, type FeedbackState, type Rating } from '@/views/itemDetails/verdicts';
import type { DeepCleanGroup, DeepCleanItem, DeepCleanPlan } from './presetsModel';

export function usePresetItemReview(plan: DeepCleanPlan | null, untick: (id: string) => void) {
  const { t } = useI18n();
  const [feedback, setFeedback] = useState<Record<string, FeedbackState>>({});
  const [target, setTarget] = useState<{ groupId: string; itemId: string } | null>(null);
  const mounted = useMounted();
  const verdicts = useVerdicts(
    plan
      ? {
          fetchStored: (id) => getDeepCleanItemAnalysisResult<AiItemAnalysisResult | null>(plan.id, id),
          analyze: (id) => analyzeDeepCleanItemWithAi<AiItemAnalysisResult>(plan.id, id),
        }
      : null,
    untick,
  );

  const open = (group: DeepCleanGroup, item: DeepCleanItem) => {
    setTarget({ groupId: group.id, itemId: item.id });
    verdicts.open(item.id, item.id);
  };

  const review = (item: DeepCleanItem) => {
    if (!plan) return verdicts.fail(item.id, t('presets.missingPlan'));
    if (item.protected) return;
    verdicts.review(item.id, item.id);
  };

  const rate = (group: DeepCleanGroup, item: DeepCleanItem, rating: Rating) => {
    const verdict = verdicts.latest(item.id);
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
  const clearVerdicts = verdicts.clear;
  const reset = useCallback(() => {
    clearVerdicts();
    setFeedback({});
    setTarget(null);
  }, [clearVerdicts]);

  const group = target ? plan?.groups.find((g) => g.id === target.groupId) : undefined;
  const item = target ? group?.items.find((i) => i.id === target.itemId) : undefined;

  return { verdicts: verdicts.verdicts, feedback, target: group && item ? { group, item } : null, open, review, rate, close: () => setTarget(null), reset };
}
