// The details of the item opened in the results, with its AI verdict and its rating.
import { effectiveSafety } from '@/app/selection';
import { ItemDetailsDialog } from '@/views/itemDetails/ItemDetailsDialog';
import { SCAN_ITEM_RATINGS, scanItemFeedback, type FeedbackState, type Rating } from '@/views/itemDetails/verdicts';
import type { ItemReview } from './useItemReview';

export interface ResultItemDialogProps {
  review: ItemReview;
  scanId: string | null;
  itemFeedback: Record<string, FeedbackState>;
  onRate(key: string, record: unknown, rating: Rating): void;
}

export function ResultItemDialog({ review, scanId, itemFeedback, onRate }: ResultItemDialogProps) {
  const { key, item, category, label, verdict } = review;
  return (
    <ItemDetailsDialog
      subject={item ? { label, name: item.name, path: item.path, size: item.size, meta: item.meta } : null}
      verdict={verdict}
      canReview={!!scanId && !!item?.id}
      onReview={() => item && review.askReview(item)}
      ratings={SCAN_ITEM_RATINGS}
      feedback={key !== null ? itemFeedback[key] : undefined}
      onRate={(rating) => {
        if (key === null || !item || !category || verdict?.kind !== 'ready') return;
        const record = scanItemFeedback({
          scanId,
          itemId: item.id || null,
          itemKey: key,
          categoryId: category.id,
          categoryLabel: label,
          appName: item.app ?? null,
          itemName: item.name,
          safety: effectiveSafety(item, category),
          userRisk: typeof item.userRisk === 'string' ? item.userRisk : null,
          sizeBytes: item.size,
          rating,
          verdict: verdict.result,
        });
        onRate(key, record, rating);
      }}
      onClose={review.close}
    />
  );
}
