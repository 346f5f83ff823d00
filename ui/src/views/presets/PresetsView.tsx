// The "presets" view (One-Click Cleanup): plan, adjust the ticks, move them to the Trash.
import { useRef, useState } from 'react';
import { formatBytes } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { LoadingCard } from '@/components/LoadingCard';
import { Button } from '@/components/ui/button';
import { ItemDetailsDialog } from '@/views/itemDetails/ItemDetailsDialog';
import { DEEP_CLEAN_ITEM_RATINGS } from '@/views/itemDetails/verdicts';
import { ViewHeader } from '@/components/ViewHeader';
import { PresetGroupSection } from './PresetGroupSection';
import { PresetsFigures } from './PresetsFigures';
import { PresetsStart } from './PresetsStart';
import { PresetsStatusCard } from './PresetsStatusCard';
import { allItems, tickFigures } from './presetsModel';
import { usePresetItemReview } from './usePresetItemReview';
import { usePresetsPlan } from './usePresetsPlan';

const LOADING_STEPS = ['presets.loadingStep.match', 'presets.loadingStep.appCache', 'presets.loadingStep.size', 'presets.loadingStep.review'];

/** `onItemsRemoved`: a run moved files to the Trash. */
export function PresetsView({ onItemsRemoved }: { onItemsRemoved(): void }) {
  const { t } = useI18n();
  const [expanded, setExpanded] = useState<string[]>([]);
  const newPlan = useRef(() => undefined as void);
  const p = usePresetsPlan({ onNewPlan: () => newPlan.current(), onExecuted: onItemsRemoved });
  const review = usePresetItemReview(p.plan, p.untick);
  newPlan.current = () => {
    setExpanded([]);
    review.reset();
  };

  if (!p.shown) return <PresetsStart onStart={() => void p.loadPlan(false)} />;

  const figures = tickFigures(allItems(p.plan), p.ticks);
  const busy = p.planning || p.executing;
  const showStatus = p.executing || p.progress !== null || p.result !== null || p.error !== '';
  const dialogTarget = review.target;

  return (
    <div className="scroll h-full" data-testid="view-presets" data-screen="plan" data-planning={p.planning} data-executing={p.executing}>
      <div className="mx-auto flex max-w-[1120px] flex-col gap-4 px-7 pt-5 pb-10">
        <ViewHeader title={t('presets.title')} subtitle={t('presets.subtitle')} screen={p.planning}>
          <Button variant="ghost" size="sm" className="ml-auto" disabled={busy} onClick={() => void p.loadPlan(true)} data-testid="presets-rescan">
            <Icon name="refresh" size={13} />
            {t('presets.rescan')}
          </Button>
        </ViewHeader>
        <PresetsFigures totalBytes={p.plan?.totalBytes ?? 0} figures={figures} planning={p.planning} />
        <div>
          <Button variant="primary" size="lg" disabled={busy || figures.tickedSize === 0} onClick={() => void p.execute()} data-testid="presets-execute">
            <Icon name="trash" size={15} />
            {p.executing ? t('presets.cleaning') : t('presets.moveToTrash', { size: formatBytes(figures.tickedSize) })}
          </Button>
        </div>
        {showStatus && <PresetsStatusCard error={p.error} result={p.result} progress={p.progress} />}
        {p.planning ? (
          <LoadingCard title={t('presets.loadingTitle')} detail={t('presets.loadingDetail')} icon="trash" steps={LOADING_STEPS.map((key) => t(key))} />
        ) : (
          p.plan &&
          (p.plan.groups.length === 0 ? (
            <div className="card-soft px-5 py-8 text-center text-callout text-ink-2" data-testid="presets-empty">
              {t('presets.empty')}
            </div>
          ) : (
            p.plan.groups.map((group) => (
              <PresetGroupSection
                key={group.id}
                group={group}
                ticks={p.ticks}
                expanded={expanded.includes(group.id)}
                executing={p.executing}
                onToggleExpanded={() => setExpanded((e) => (e.includes(group.id) ? e.filter((id) => id !== group.id) : [...e, group.id]))}
                onSelectRecommended={() => p.selectRecommended(group)}
                onClear={() => p.clearGroup(group)}
                onToggleItem={p.toggle}
                onOpenMeta={(item) => review.open(group, item)}
                onAskAi={(item) => {
                  review.open(group, item);
                  review.review(item);
                }}
              />
            ))
          ))
        )}
      </div>
      <ItemDetailsDialog
        subject={
          dialogTarget
            ? {
                label: dialogTarget.group.label,
                name: dialogTarget.item.label,
                path: dialogTarget.item.path,
                size: dialogTarget.item.sizeBytes,
                meta: dialogTarget.item.meta,
              }
            : null
        }
        verdict={dialogTarget ? review.verdicts[dialogTarget.item.id] : undefined}
        canReview={!!p.plan && !!dialogTarget && !dialogTarget.item.protected}
        onReview={() => dialogTarget && review.review(dialogTarget.item)}
        ratings={DEEP_CLEAN_ITEM_RATINGS}
        feedback={dialogTarget ? review.feedback[dialogTarget.item.id] : undefined}
        onRate={(rating) => dialogTarget && review.rate(dialogTarget.group, dialogTarget.item, rating)}
        onClose={review.close}
      />
    </div>
  );
}
