// One plan item: its tick, label, chips, path and reason, the Meta and AI buttons, the size.
import type { MouseEvent } from 'react';
import { formatBytes } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { TriStateCheck } from '@/components/TriStateCheck';
import { Button } from '@/components/ui/button';
import { cn } from '@/components/ui/cn';
import { confidenceKey, riskChip, rowTooltip, type DeepCleanItem } from './presetsModel';

export function PresetItemRow({
  item,
  ticked,
  executing,
  onToggle,
  onOpenMeta,
  onAskAi,
}: {
  item: DeepCleanItem;
  ticked: boolean;
  executing: boolean;
  onToggle(): void;
  onOpenMeta(): void;
  onAskAi(): void;
}) {
  const { t } = useI18n();
  const risk = riskChip(item.risk);
  const locked = executing || item.protected;
  // Clicks in the row's own buttons stay there; the row's click only toggles the tick.
  const own = (action: () => void) => (event: MouseEvent) => {
    event.stopPropagation();
    action();
  };
  return (
    // The check box is the row's keyboard control; a click anywhere on the row is a larger target for the mouse.
    // eslint-disable-next-line jsx-a11y/click-events-have-key-events, jsx-a11y/no-static-element-interactions
    <div
      className={cn('row grid min-h-[54px] grid-cols-[24px_minmax(0,1fr)_120px_92px] items-center gap-3 px-2.5 py-2', ticked && 'selected')}
      style={{ opacity: executing && !item.protected ? 0.6 : 1 }}
      title={rowTooltip(item)}
      onClick={() => !locked && onToggle()}
      data-item={item.id}
      data-ticked={ticked}
    >
      <TriStateCheck state={ticked ? 'checked' : 'unchecked'} onClick={onToggle} disabled={locked} label={item.label} />
      <div className="min-w-0">
        <div className="flex min-w-0 flex-wrap items-center gap-1.5">
          <span className="truncate text-callout font-semibold text-ink">{item.label}</span>
          <span className="chip" data-chip="risk">
            <span className="h-1.5 w-1.5 rounded-full" style={{ background: risk.color }} />
            {t(risk.key)}
          </span>
          <span className="chip" data-chip="confidence">
            {t(confidenceKey(item.confidence))}
          </span>
          {item.protected && (
            <span className="chip" data-chip="protected">
              <Icon name="shield" size={11} />
              {t('presets.protected')}
            </span>
          )}
          {item.requiresConfirmation && (
            <span className="chip" data-chip="review">
              {t('presets.needsReview')}
            </span>
          )}
        </div>
        <div className="num mt-0.5 truncate text-footnote text-ink-3">{item.displayPath}</div>
        {item.reason && <div className="mt-0.5 truncate text-footnote text-ink-2">{item.reason}</div>}
      </div>
      <div className="flex justify-end gap-1">
        <Button variant="ghost" size="xs" onClick={own(onOpenMeta)} data-action="meta">
          <Icon name="info" size={12} />
          Meta
        </Button>
        <Button variant="ghost" size="xs" onClick={own(onAskAi)} disabled={item.protected} data-action="ai">
          <Icon name="brain" size={12} />
          AI
        </Button>
      </div>
      <span className="num text-right text-body font-semibold">{formatBytes(item.sizeBytes)}</span>
    </div>
  );
}
