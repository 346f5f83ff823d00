// The comparison of the rule-safe baseline with the AI's picks.
import { formatBytes, formatCount, formatDaysAgo } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { categoryLabel } from '@/i18n/labels';
import { CutText } from '@/components/CutText';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '@/components/ui/dialog';
import type { Candidate, DiffLists, MergedFigures } from './resultFigures';

export function AiDiffDialog({
  open,
  onOpenChange,
  lists,
  merged,
  safeSize,
  ruleSafeCount,
}: {
  open: boolean;
  onOpenChange(open: boolean): void;
  lists: DiffLists;
  merged: MergedFigures;
  safeSize: number;
  ruleSafeCount: number;
}) {
  const { t } = useI18n();
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-w-[760px]" data-testid="ai-diff-dialog">
        <DialogHeader>
          <DialogTitle>{t('results.aiDiff.title')}</DialogTitle>
          <DialogDescription>{t('results.aiDiff.description')}</DialogDescription>
        </DialogHeader>
        <div className="grid grid-cols-3 gap-2.5">
          <Figure label={t('results.aiDiff.ruleBaseline')} size={safeSize} detail={t('results.aiDiff.itemCount', { count: formatCount(ruleSafeCount) })} />
          <Figure label={t('results.aiDiff.aiExtra')} size={merged.extraSize} detail={t('results.aiDiff.itemCount', { count: formatCount(merged.extraIds.length) })} />
          <Figure label={t('results.aiDiff.aiTotal')} size={merged.mergedSize} detail={t('results.aiDiff.totalFormula')} />
        </div>
        {/* Taller than its box and holding no control: a stop of its own, so the keyboard scrolls it. */}
        <div
          className="scroll mt-3 flex flex-col gap-4 rounded-[10px] pr-1 outline-none focus-visible:ring-2 focus-visible:ring-brand"
          style={{ maxHeight: 'min(58vh, 520px)' }}
          // eslint-disable-next-line jsx-a11y/no-noninteractive-tabindex -- a scrolling region is reached to be scrolled
          tabIndex={0}
          role="region"
          aria-label={t('results.aiDiff.listsLabel')}
          data-testid="ai-diff-lists"
        >
          <DiffList
            testId="diff-extras"
            title={t('results.aiDiff.extraTitle')}
            description={t('results.aiDiff.extraDescription')}
            empty={t('results.aiDiff.extraEmpty')}
            rows={lists.extras}
          />
          <DiffList
            testId="diff-missing"
            title={t('results.aiDiff.missingTitle')}
            description={t('results.aiDiff.missingDescription')}
            empty={t('results.aiDiff.missingEmpty')}
            rows={lists.notCovered}
          />
          <DiffList
            testId="diff-rule"
            title={t('results.aiDiff.ruleTitle')}
            description={t('results.aiDiff.ruleDescription')}
            empty={t('results.aiDiff.ruleEmpty')}
            rows={lists.ruleSafe}
            footer={lists.ruleTruncated > 0 ? t('results.aiDiff.ruleTruncated', { count: formatCount(lists.ruleTruncated) }) : null}
          />
        </div>
      </DialogContent>
    </Dialog>
  );
}

function Figure({ label, size, detail }: { label: string; size: number; detail: string }) {
  return (
    <div className="card-soft px-3.5 py-2.5">
      <div className="text-footnote text-ink-3">{label}</div>
      <div className="num mt-0.5 text-title-lg font-semibold">{formatBytes(size)}</div>
      <div className="text-caption text-ink-3">{detail}</div>
    </div>
  );
}

function DiffList({
  testId,
  title,
  description,
  empty,
  rows,
  footer = null,
}: {
  testId: string;
  title: string;
  description: string;
  empty: string;
  rows: Candidate[];
  footer?: string | null;
}) {
  const { t, locale } = useI18n();
  return (
    <section data-testid={testId}>
      <h4 className="m-0 text-callout font-semibold">{title}</h4>
      <p className="m-0 text-footnote text-ink-3">{description}</p>
      {rows.length === 0 ? (
        <p className="m-0 mt-1.5 text-small text-ink-2" data-empty>
          {empty}
        </p>
      ) : (
        <div className="mt-1.5 flex flex-col">
          {rows.map(({ category, item }) => (
            <div key={item.id} className="row grid grid-cols-[minmax(0,1fr)_86px_82px] items-center gap-3 px-2 py-1.5" data-item={item.id}>
              <div className="min-w-0">
                <div className="flex min-w-0 items-baseline gap-2">
                  <CutText text={item.name} className="text-body font-medium" />
                  <span className="flex-none text-tiny text-ink-3">{categoryLabel(category.id, t, category.label)}</span>
                </div>
                <CutText text={item.path} className="num block text-caption text-ink-3" />
              </div>
              <span className="num text-right text-footnote text-ink-3">{formatDaysAgo(item.daysAgo, locale)}</span>
              <span className="num text-right text-small font-semibold">{formatBytes(item.size)}</span>
            </div>
          ))}
        </div>
      )}
      {footer && <p className="m-0 mt-1 text-footnote text-ink-3" data-testid="diff-rule-truncated">{footer}</p>}
    </section>
  );
}
