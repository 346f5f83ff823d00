// The "cleaning" view: starts the clean of the handed-over items once, follows its
// progress and ends with a summary.
import type { CleanProgressEvent } from '@/lib/types';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { LandingHeading } from '@/components/LandingHeading';
import { Centered } from './CleaningFrame';
import { CleaningProgress } from './CleaningProgress';
import { CleaningSummary } from './CleaningSummary';
import { useCleanRun } from './useCleanRun';

export interface CleaningViewProps {
  itemIds: string[];
  totalSize: number;
  onComplete(event: CleanProgressEvent): void;
  onDone(): void;
}

export function CleaningView({ itemIds, totalSize, onComplete, onDone }: CleaningViewProps) {
  const { t } = useI18n();
  const { state, finished, durationMs, error } = useCleanRun(itemIds, onComplete);

  if (error) {
    return (
      <Centered testId="cleaning-error">
        <div className="flex h-[88px] w-[88px] items-center justify-center rounded-full bg-[color-mix(in_srgb,var(--risk-danger)_14%,transparent)] text-danger">
          <Icon name="shield" size={38} />
        </div>
        <LandingHeading className="m-0 mt-6 text-heading-lg font-[740]">{t('cleaning.notStarted')}</LandingHeading>
        <p className="m-0 mt-2 text-callout text-ink-2" data-testid="cleaning-error-text">
          {error}
        </p>
        <Button variant="primary" size="lg" className="mt-6" onClick={onDone} data-testid="cleaning-back">
          {t('cleaning.backOverview')}
        </Button>
      </Centered>
    );
  }
  if (finished) {
    return <CleaningSummary state={state} itemCount={itemIds.length} totalSize={totalSize} durationMs={durationMs} onDone={onDone} />;
  }
  return <CleaningProgress state={state} itemCount={itemIds.length} totalSize={totalSize} />;
}
