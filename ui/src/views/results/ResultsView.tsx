// The "results" view: headline figures, the AI card, the category blocks, export and
// the footer that starts the clean.
import { useMemo, useState } from 'react';
import { confirmDialog } from '@/lib/bridge';
import type { Category, PageSelection, ScanPermissionDiagnostics } from '@/lib/types';
import { useMounted } from '@/lib/useMounted';
import { formatBytes } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { FeedbackBar } from '@/views/itemDetails/FeedbackBar';
import { SCAN_SUMMARY_RATINGS, scanSummaryFeedback } from '@/views/itemDetails/verdicts';
import { AiCard } from './AiCard';
import { AiDiffDialog } from './AiDiffDialog';
import { CategoryBlock } from './CategoryBlock';
import { PermissionWarning } from './PermissionWarning';
import { ResultFigureTiles } from './ResultFigureTiles';
import { ResultItemDialog } from './ResultItemDialog';
import { diffLists, mergedFigures, resultFigures, showsPermissionWarning } from './resultFigures';
import { ResultsFooter } from './ResultsFooter';
import { ResultsHeader } from './ResultsHeader';
import { useAiCardStatus } from './useAiCardStatus';
import { useAiFeedback } from './useAiFeedback';
import { useItemReview } from './useItemReview';
import { useResultExport } from './useResultExport';

export interface ResultsViewProps {
  categories: Category[];
  selections: PageSelection;
  scanId: string | null;
  permissionDiagnostics: ScanPermissionDiagnostics | null;
  onToggleCat(categoryId: string): void;
  onToggleItem(categoryId: string, key: string): void;
  onSelectSafe(): void;
  onSelectRecommended(): void;
  onSelectItemIds(ids: string[]): void;
  onDeselectItemIds(ids: string[]): void;
  onSelectAll(): void;
  onClean(): void;
  onOpenCat(categoryId: string): void;
}

export function ResultsView(props: ResultsViewProps) {
  const { categories, selections, scanId, permissionDiagnostics } = props;
  const { t } = useI18n();
  const aiStatus = useAiCardStatus(scanId);
  const { exportStatus, exportResult } = useResultExport(scanId);
  const review = useItemReview(scanId, categories, props.onDeselectItemIds);
  const feedback = useAiFeedback();
  const [diffOpen, setDiffOpen] = useState(false);
  const [expanded, setExpanded] = useState<Record<string, boolean>>({});
  const mounted = useMounted();

  const figures = useMemo(() => resultFigures(categories, selections), [categories, selections]);
  const aiResult = aiStatus.kind === 'ready' ? aiStatus.result : null;
  const merged = useMemo(() => mergedFigures(categories, figures, aiResult), [categories, figures, aiResult]);
  const lists = useMemo(() => diffLists(categories, merged, aiResult), [categories, merged, aiResult]);

  const selectAll = async () => {
    if (figures.reviewSize > 0) {
      const ok = await confirmDialog(t('results.confirmSelectAll', { size: formatBytes(figures.reviewSize) }));
      if (!ok || !mounted.current) return;
    }
    props.onSelectAll();
  };

  return (
    <div className="relative h-full" data-testid="view-results">
      <div className="scroll h-full scroll-pb-[104px]">
        <div className="mx-auto flex max-w-[1120px] flex-col gap-4 px-7 pt-5 pb-[92px]">
          <ResultsHeader
            scanId={scanId}
            exportStatus={exportStatus}
            aiStatus={aiStatus}
            cleanableTotal={figures.cleanableTotal}
            onExport={() => void exportResult()}
          />

          {showsPermissionWarning(permissionDiagnostics) && permissionDiagnostics && (
            <PermissionWarning diagnostics={permissionDiagnostics} />
          )}

          <ResultFigureTiles figures={figures} />

          <AiCard
            status={aiStatus}
            figures={figures}
            merged={merged}
            onSelectSafe={props.onSelectSafe}
            onApply={() => (aiStatus.kind === 'ready' ? props.onSelectItemIds(merged.mergedIds) : props.onSelectRecommended())}
            onOpenDiff={() => setDiffOpen(true)}
            onSelectAll={() => void selectAll()}
            feedback={
              <FeedbackBar
                ratings={SCAN_SUMMARY_RATINGS}
                state={feedback.summaryFeedback}
                testId="scan-feedback"
                onRate={(rating) => feedback.rateSummary(scanSummaryFeedback({ scanId, rating, mergedSize: merged.mergedSize }), rating)}
              />
            }
          />

          {categories.length === 0 && (
            <div className="card-soft flex items-center gap-3 px-5 py-5 text-callout text-ink-2" data-testid="results-nothing-found">
              <Icon name="info" size={16} color="var(--state-info)" />
              {t('results.nothingFound')}
            </div>
          )}

          <div className="flex flex-col gap-3">
            {categories.map((category) => (
              <CategoryBlock
                key={category.id}
                category={category}
                selections={selections}
                expanded={expanded[category.id] === true}
                onToggleExpanded={() => setExpanded((e) => ({ ...e, [category.id]: !e[category.id] }))}
                onToggleCat={props.onToggleCat}
                onToggleItem={props.onToggleItem}
                onOpenMeta={(item) => review.openItem(category, item)}
                onAskAi={(item) => {
                  review.openItem(category, item);
                  review.askReview(item);
                }}
                onOpenCat={props.onOpenCat}
              />
            ))}
          </div>
        </div>
      </div>

      <ResultsFooter selectedSize={figures.selectedSize} selectedCount={figures.selectedCount} onClean={props.onClean} />

      <AiDiffDialog
        open={diffOpen}
        onOpenChange={setDiffOpen}
        lists={lists}
        merged={merged}
        safeSize={figures.ruleSafeSize}
        ruleSafeCount={figures.ruleSafeIds.length}
      />

      <ResultItemDialog review={review} scanId={scanId} itemFeedback={feedback.itemFeedback} onRate={feedback.rateItem} />
    </div>
  );
}
