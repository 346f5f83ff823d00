// One plan group: a header that expands it, its figures and chips, and its item rows.
import { formatBytes, formatCount } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { DisclosureButton } from '@/components/DisclosureButton';
import { Icon } from '@/components/Icon';
import { PresetItemRow } from './PresetItemRow';
import { tickFigures, type DeepCleanGroup, type DeepCleanItem } from './presetsModel';

export function PresetGroupSection({
  group,
  ticks,
  expanded,
  executing,
  onToggleExpanded,
  onSelectRecommended,
  onClear,
  onToggleItem,
  onOpenMeta,
  onAskAi,
}: {
  group: DeepCleanGroup;
  ticks: string[];
  expanded: boolean;
  executing: boolean;
  onToggleExpanded(): void;
  onSelectRecommended(): void;
  onClear(): void;
  onToggleItem(item: DeepCleanItem): void;
  onOpenMeta(item: DeepCleanItem): void;
  onAskAi(item: DeepCleanItem): void;
}) {
  const { t } = useI18n();
  const items = group.items ?? [];
  const f = tickFigures(items, ticks);
  const column = (label: string, value: string, id: string) => (
    <div className="w-[92px] flex-none text-right" data-column={id}>
      <div className="text-caption text-ink-3">{label}</div>
      <div className="num text-callout font-semibold">{value}</div>
    </div>
  );
  return (
    <section className="card overflow-hidden" data-testid="preset-group" data-group={group.id} data-expanded={expanded}>
      {/* The group's buttons sit beside the disclosure header, not inside it: no control in a control. */}
      <div className="flex items-center gap-3 px-4 py-3.5 transition-colors hover:bg-hover">
        <DisclosureButton expanded={expanded} onToggle={onToggleExpanded} className="gap-3">
          <span className="flex-none text-ink-3">
            <Icon name={expanded ? 'chevronDown' : 'chevron'} size={16} />
          </span>
          <div className="min-w-0 flex-1">
            <div className="flex min-w-0 flex-wrap items-center gap-2">
              <span className="truncate text-subhead font-semibold">{group.label}</span>
              {f.riskyCount > 0 && (
                <span className="chip text-danger" data-chip="risky-count">
                  {t('presets.highRiskCount', { count: f.riskyCount })}
                </span>
              )}
              {f.protectedCount > 0 && (
                <span className="chip" data-chip="protected-count">
                  {t('presets.protectedCount', { count: f.protectedCount })}
                </span>
              )}
            </div>
            <div className="mt-0.5 truncate text-small text-ink-2" title={group.description}>
              {group.description}
            </div>
          </div>
          {column(t('common.total'), formatBytes(group.totalBytes), 'total')}
          {column(t('common.selected'), formatBytes(f.tickedSize), 'selected')}
          {column(t('presets.itemsMetric'), `${formatCount(f.tickedCount)} / ${formatCount(f.count)}`, 'items')}
        </DisclosureButton>
        <div className="flex flex-none items-center gap-1.5">
          <button type="button" className="chip cursor-pointer border-0 disabled:cursor-default disabled:opacity-50" disabled={executing} onClick={onSelectRecommended} data-action="select-recommended">
            {t('presets.selectRecommended')}
          </button>
          <button type="button" className="chip cursor-pointer border-0 disabled:cursor-default disabled:opacity-50" disabled={executing} onClick={onClear} data-action="clear">
            {t('presets.clear')}
          </button>
        </div>
      </div>
      {expanded && (
        <div className="border-t border-hairline px-2 pt-1.5 pb-2">
          {items.map((item) => (
            <PresetItemRow
              key={item.id}
              item={item}
              ticked={ticks.includes(item.id)}
              executing={executing}
              onToggle={() => onToggleItem(item)}
              onOpenMeta={() => onOpenMeta(item)}
              onAskAi={() => onAskAi(item)}
            />
          ))}
        </div>
      )}
    </section>
  );
}
