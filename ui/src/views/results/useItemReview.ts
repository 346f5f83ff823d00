// The item whose details are open and the AI verdicts asked for or stored per item; a
// verdict that advises against cleaning takes its item out of the selection.
import { useRef, useState } from 'react';
import { itemKey } from '@/app/selection';
import { analyzeCleanItemWithAi, getAiItemAnalysisResult } from '@/lib/commands';
import { plainErrorText } from '@/lib/errors';
import type { AiItemAnalysisResult, Category, CleanItem } from '@/lib/types';
import { useMounted } from '@/lib/useMounted';
import { useI18n } from '@/i18n/I18nProvider';
import { categoryLabel } from '@/i18n/labels';
import { verdictDeselects, type VerdictState } from '@/views/itemDetails/verdicts';

export function useItemReview(scanId: string | null, categories: Category[], onDeselectItemIds: (ids: string[]) => void) {
  const { t } = useI18n();
  const [verdicts, setVerdicts] = useState<Record<string, VerdictState>>({});
  const [target, setTarget] = useState<{ categoryId: string; key: string } | null>(null);
  const mounted = useMounted();
  const verdictsRef = useRef(verdicts);
  verdictsRef.current = verdicts;
  const deselectRef = useRef(onDeselectItemIds);
  deselectRef.current = onDeselectItemIds;

  const applyVerdict = (key: string, item: CleanItem, verdict: AiItemAnalysisResult) => {
    if (!mounted.current) return;
    setVerdicts((v) => ({ ...v, [key]: { kind: 'ready', result: verdict } }));
    if (verdictDeselects(verdict, item.id)) deselectRef.current([item.id]);
  };

  const openItem = (category: Category, item: CleanItem) => {
    const key = itemKey(item);
    setTarget({ categoryId: category.id, key });
    const known = verdictsRef.current[key]?.kind;
    if (scanId && item.id && known !== 'ready' && known !== 'loading') {
      getAiItemAnalysisResult<AiItemAnalysisResult | null>(scanId, item.id)
        .then((verdict) => verdict && applyVerdict(key, item, verdict))
        .catch(() => undefined);
    }
  };

  const askReview = (item: CleanItem) => {
    const key = itemKey(item);
    const setVerdict = (state: VerdictState) => setVerdicts((v) => ({ ...v, [key]: state }));
    if (!scanId) return setVerdict({ kind: 'error', message: t('results.itemAnalysisMissingScanId') });
    if (!item.id) return setVerdict({ kind: 'error', message: t('results.itemAnalysisMissingItemId') });
    setVerdict({ kind: 'loading' });
    analyzeCleanItemWithAi<AiItemAnalysisResult>(scanId, item.id)
      .then((verdict) => applyVerdict(key, item, verdict))
      .catch((err) => mounted.current && setVerdict({ kind: 'error', message: plainErrorText(err) }));
  };

  const category = target ? categories.find((c) => c.id === target.categoryId) : undefined;
  const item = category && target ? (category.items ?? []).find((i) => itemKey(i) === target.key) : undefined;
  return {
    key: target?.key ?? null,
    category,
    item,
    label: category ? categoryLabel(category.id, t, category.label) : '',
    verdict: target ? verdicts[target.key] : undefined,
    openItem,
    askReview,
    close: () => setTarget(null),
  };
}

export type ItemReview = ReturnType<typeof useItemReview>;
