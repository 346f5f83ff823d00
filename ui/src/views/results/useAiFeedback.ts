// The ratings the user gives the AI's scan summary and item verdicts, as they are sent.
import { useState } from 'react';
import { recordAiFeedback } from '@/lib/commands';
import { useMounted } from '@/lib/useMounted';
import type { FeedbackState, Rating } from '@/views/itemDetails/verdicts';

export function useAiFeedback() {
  const [itemFeedback, setItemFeedback] = useState<Record<string, FeedbackState>>({});
  const [summaryFeedback, setSummaryFeedback] = useState<FeedbackState | undefined>(undefined);
  const mounted = useMounted();

  const sendFeedback = (record: unknown, set: (state: FeedbackState) => void, rating: Rating) => {
    set({ kind: 'saving', rating });
    recordAiFeedback(record)
      .then(() => mounted.current && set({ kind: 'saved', rating }))
      .catch(() => mounted.current && set({ kind: 'error', rating }));
  };

  return {
    summaryFeedback,
    itemFeedback,
    rateSummary: (record: unknown, rating: Rating) => sendFeedback(record, setSummaryFeedback, rating),
    rateItem: (key: string, record: unknown, rating: Rating) =>
      sendFeedback(record, (state) => setItemFeedback((f) => ({ ...f, [key]: state })), rating),
  };
}
