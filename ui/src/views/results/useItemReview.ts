// The item whose details are open and the AI verdicts asked for or stored per item; a
// verdict that advises against cleaning takes its item out of the selection.
import { useState } from 'react';
import { itemKey } from '@/app/selection';
import { analyzeCleanItemWithAi, getAiItemAnalysisResult } from '@/lib/commands';
import type { AiItemAnalysisResult, Category, CleanItem } from '@/lib/types';
import { useI18n } from '@/i18n/I18nProvider';
import { categoryLabel } from '@/i18n/labels';
import { useVerdicts } from '@/views/itemDetails/useVerdicts';

export function useItemReview(scanId: string | null, categories: Category[], onDeselectItemIds: (ids: string[]) => void) {
  const { t } = useI18n();
  const [target, setTarget] = useState<{ categoryId: string; key: string } | null>(null);
  const verdicts = useVerdicts(
    scanId
      ? {
          fetchStored: (id) => getAiItemAnalysisResult<AiItemAnalysisResult | null>(scanId, id),
          analyze: (id) => analyzeCleanItemWithAi<AiItemAnalysisResult>(scanId, id),
        }
      : null,
    (id) => onDeselectItemIds([id]),
  );

  const openItem = (category: Category, item: CleanItem) => {
    const key = itemKey(item);
    setTarget({ categoryId: category.id, key });
    if (item.id) verdicts.open(key, item.id);
  };

  const askReview = (item: CleanItem) => {
    const key = itemKey(item);
    if (!scanId) return verdicts.fail(key, t('results.itemAnalysisMissingScanId'));
    if (!item.id) return verdicts.fail(key, t('results.itemAnalysisMissingItemId'));
    verdicts.review(key, item.id);
  };

  const category = target ? categories.find((c) => c.id === target.categoryId) : undefined;
  const item = category && target ? (category.items ?? []).find((i) => itemKey(i) === target.key) : undefined;
  return {
    key: target?.key ?? null,
    category,
    item,
    label: category ? categoryLabel(category.id, t, category.label) : '',
    verdict: target ? verdicts.verdicts[target.key] : undefined,
    openItem,
    askReview,
    close: () => setTarget(null),
  };
}

export type ItemReview = ReturnType<typeof useItemReview>;
