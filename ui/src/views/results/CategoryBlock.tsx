// One expandable category of the results view.
import { categoryCheckState, isItemSelected, isSelectable, itemKey } from '@/app/selection';
import { safeHexColor } from '@/lib/safeValues';
import type { Category, CleanItem, PageSelection } from '@/lib/types';
import { formatBytes, formatCount, formatDaysAgo } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { categoryLabel } from '@/i18n/labels';
import { DisclosureButton } from '@/components/DisclosureButton';
import { Icon } from '@/components/Icon';
import { TriStateCheck } from '@/components/TriStateCheck';
import { Button } from '@/components/ui/button';
import { cn } from '@/components/ui/cn';
import { blockFigures } from './resultFigures';
import { fileIconName } from './itemKind';
import { ItemNameLines } from './ItemNameLines';

export function CategoryBlock({
  category,
  selections,
  expanded,
  onToggleExpanded,
  onToggleCat,
  onToggleItem,
  onOpenMeta,
  onAskAi,
  onOpenCat,
}: {
  category: Category;
  selections: PageSelection;
  expanded: boolean;
  onToggleExpanded(): void;
  onToggleCat(categoryId: string): void;
  onToggleItem(categoryId: string, key: string): void;
  onOpenMeta(item: CleanItem): void;
  onAskAi(item: CleanItem): void;
  onOpenCat(categoryId: string): void;
}) {
  const { t, locale } = useI18n();
  const label = categoryLabel(category.id, t, category.label);
  const color = safeHexColor(category.color, '#7f8c88');
  const f = blockFigures(category, selections);
  const items = category.items ?? [];
  const showReview = f.safeSize > 0 && f.reviewSize > 0;

  return (
    <section className="card overflow-hidden" data-testid="category-block" data-category={category.id} data-expanded={expanded}>
      {/* The check box sits beside the disclosure header, not inside it: no control in a control. */}
      <div className="flex items-center gap-3.5 px-4 py-3.5 transition-colors hover:bg-hover">
        <TriStateCheck state={categoryCheckState(category, selections)} onClick={() => onToggleCat(category.id)} label={label} />
        <DisclosureButton expanded={expanded} onToggle={onToggleExpanded} className="gap-3.5">
          <span className="flex h-[34px] w-[34px] flex-none items-center justify-center rounded-[10px]" style={{ background: `${color}1f`, color }}>
            <Icon name={category.icon} size={18} />
          </span>
          <div className="min-w-0 flex-1">
            <div className="flex min-w-0 flex-wrap items-center gap-x-2.5 gap-y-0.5">
              <span className="truncate text-subhead font-semibold">{label}</span>
              <span className="inline-flex items-center gap-1.5 text-footnote text-ink-2" data-testid="safety-marker">
                <span className="h-2 w-2 rounded-full" style={{ background: f.markerColor }} />
                {t(f.markerKey)}
              </span>
            </div>
            {category.aiSummary && <div className="mt-0.5 truncate text-small text-ink-2">{category.aiSummary}</div>}
            {showReview && (
              <div className="num mt-0.5 text-footnote text-ink-3">
                {t('results.category.reviewSummary', {
                  selectedSize: formatBytes(f.selectedSize),
                  safeSize: formatBytes(f.safeSize),
                  reviewSize: formatBytes(f.reviewSize),
                })}
                {f.selectedReviewSize > 0 && t('results.category.selectedReview', { size: formatBytes(f.selectedReviewSize) })}
              </div>
            )}
          </div>
          <div className="num flex-none text-right">
            <div className="text-subhead font-semibold" data-testid="block-size">
              {formatBytes(f.selectedSize)}
              <span className="font-normal text-ink-3"> / {formatBytes(f.selectableSize)}</span>
            </div>
            <div className="text-footnote text-ink-3" data-testid="block-count">
              {t('results.category.countSummary', { selectedCount: formatCount(f.selectedCount), totalCount: formatCount(f.selectableCount) })}
              {f.reviewCount > 0 && t('results.category.reviewCount', { count: formatCount(f.reviewCount) })}
            </div>
          </div>
          <span className="flex-none text-ink-3 transition-transform duration-200" style={{ transform: expanded ? 'rotate(90deg)' : 'none' }}>
            <Icon name="chevron" size={16} />
          </span>
        </DisclosureButton>
      </div>

      {expanded && (
        <div className="border-t border-hairline px-2 pt-1.5 pb-2">
          {items.map((item) => (
            <ItemRow
              key={itemKey(item)}
              item={item}
              selected={isItemSelected(selections, category.id, item)}
              age={formatDaysAgo(item.daysAgo, locale)}
              onToggle={() => onToggleItem(category.id, itemKey(item))}
              onOpenMeta={() => onOpenMeta(item)}
              onAskAi={() => onAskAi(item)}
            />
          ))}
          <div className="px-2 pt-1">
            <Button variant="ghost" size="sm" onClick={() => onOpenCat(category.id)} data-testid="view-all">
              {t('results.category.viewAll', { count: formatCount(items.length) })}
              <Icon name="arrow" size={13} />
            </Button>
          </div>
        </div>
      )}
    </section>
  );
}

function ItemRow({
  item,
  selected,
  age,
  onToggle,
  onOpenMeta,
  onAskAi,
}: {
  item: CleanItem;
  selected: boolean;
  age: string;
  onToggle(): void;
  onOpenMeta(): void;
  onAskAi(): void;
}) {
  const selectable = isSelectable(item);
  const hasId = typeof item.id === 'string' && item.id !== '';
  return (
    <div
      className={cn('row flex items-center gap-3 px-2.5 py-2', selected && 'selected')}
      style={{ opacity: selectable ? 1 : 0.58 }}
      // An item that cannot be selected is shown faded and announced as unavailable.
      aria-disabled={!selectable || undefined}
      data-item={item.id}
      data-selected={selected}
    >
      <TriStateCheck state={selected ? 'checked' : 'unchecked'} onClick={onToggle} disabled={!selectable} label={item.name} />
      <Icon name={fileIconName(item)} size={16} color="#8e9aaf" />
      <div className="min-w-0 flex-1">
        <ItemNameLines item={item} />
      </div>
      <span className="num w-[76px] flex-none text-right text-footnote text-ink-3">{age}</span>
      <Button variant="ghost" size="xs" onClick={onOpenMeta} data-action="meta">
        <Icon name="info" size={12} />
        Meta
      </Button>
      <Button variant="ghost" size="xs" onClick={onAskAi} disabled={!hasId} data-action="ai">
        <Icon name="brain" size={12} />
        AI
      </Button>
      <span className="num w-[72px] flex-none text-right text-body font-semibold">{formatBytes(item.size)}</span>
    </div>
  );
}
