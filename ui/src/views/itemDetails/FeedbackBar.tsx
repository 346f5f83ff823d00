// The rating control under an AI verdict or the scan's AI card.
import { useI18n } from '@/i18n/I18nProvider';
import { cn } from '@/components/ui/cn';
import { RATING_KEYS, type FeedbackState, type Rating } from './verdicts';

export function FeedbackBar({
  ratings,
  state,
  onRate,
  testId,
}: {
  ratings: readonly Rating[];
  state: FeedbackState | undefined;
  onRate(rating: Rating): void;
  testId?: string;
}) {
  const { t } = useI18n();
  const saving = state?.kind === 'saving';
  return (
    <div className="flex flex-wrap items-center gap-1.5" data-testid={testId} data-state={state?.kind ?? 'idle'}>
      <span className="mr-1 text-footnote text-ink-3">{t('aiFeedback.label')}</span>
      {ratings.map((rating) => {
        const chosen = state?.kind === 'saved' && state.rating === rating;
        return (
          <button
            key={rating}
            type="button"
            disabled={saving}
            onClick={() => onRate(rating)}
            data-rating={rating}
            className={cn(
              'cursor-pointer rounded-full border px-2.5 py-[3px] text-footnote font-medium transition-colors disabled:cursor-default disabled:opacity-50',
              chosen ? 'border-brand bg-[var(--wash-brand)] text-brand-deep' : 'border-hairline bg-card text-ink-2 hover:bg-hover hover:text-ink',
            )}
          >
            {t(RATING_KEYS[rating])}
          </button>
        );
      })}
      {state?.kind === 'saved' && <span className="ml-1 text-footnote font-semibold text-brand-deep">{t('aiFeedback.saved')}</span>}
      {state?.kind === 'error' && <span className="ml-1 text-footnote text-danger">{t('aiFeedback.failed')}</span>}
    </div>
  );
}
