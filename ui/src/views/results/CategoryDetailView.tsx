// One category of the loaded scan as a full-page table.
import {
  categoryCheckState,
  categoryFigures,
  effectiveSelection,
  isItemSelected,
  isSelectable,
  itemKey,
  selectionFigures,
} from '@/app/selection';
import { safeHexColor } from '@/lib/safeValues';
import type { Category, CleanItem, PageSelection } from '@/lib/types';
import { formatBytes, formatCount, formatDaysAgo } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { categoryLabel } from '@/i18n/labels';
import { BrandLogo } from '@/components/BrandLogo';
import { Icon } from '@/components/Icon';
import { CutText } from '@/components/CutText';
import { TriStateCheck } from '@/components/TriStateCheck';
import { Button } from '@/components/ui/button';
import { cn } from '@/components/ui/cn';
import { safetyLook } from '@/views/OverviewView';
import { LandingHeading } from '@/components/LandingHeading';
import { changedInLastWeek, fileIconName, itemTypeLabel } from './itemKind';
import { ItemNameLines } from './ItemNameLines';

const GRID = '24px 18px minmax(0,1fr) 100px 80px 80px';

export function CategoryDetailView({
  catId,
  categories,
  selections,
  onToggleItem,
  onToggleCat,
  onClean,
  onBack,
}: {
  catId: string;
  categories: Category[];
  selections: PageSelection;
  onToggleItem(categoryId: string, key: string): void;
  onToggleCat(categoryId: string): void;
  onClean(): void;
  onBack(): void;
}) {
  const { t, locale } = useI18n();
  const category = categories.find((c) => c.id === catId);
  if (!category) return null;
  const items = category.items ?? [];
  const label = categoryLabel(category.id, t, category.label);
  const color = safeHexColor(category.color, '#7f8c88');
  const safety = safetyLook(category.safety);
  const figures = categoryFigures(category, selections);
  // "Clean Selected" cleans the whole page selection, so the footer shows that.
  const cleaned = selectionFigures(effectiveSelection(categories, selections));
  const staleCount = items.filter((i) => i.stale === true).length;
  const recentCount = changedInLastWeek(items);
  const itemsWord = t('common.items', { count: '' }).trim();

  return (
    <div className="flex h-full flex-col" data-testid="view-category" data-category={category.id}>
      <div className="scroll min-h-0 flex-1">
        <div className="mx-auto flex max-w-[1120px] flex-col gap-4 px-7 pt-5 pb-6">
          <div className="flex items-center gap-3">
            <Button variant="ghost" size="sm" onClick={onBack} data-testid="category-back">
              {t('categoryDetail.back')}
            </Button>
            <span className="truncate text-small text-ink-3">{t('categoryDetail.breadcrumb', { category: label })}</span>
          </div>

          <div className="flex items-center gap-4">
            <span className="flex h-14 w-14 flex-none items-center justify-center rounded-[14px]" style={{ background: `${color}1f`, color }}>
              <Icon name={category.icon} size={26} />
            </span>
            <div className="min-w-0">
              <LandingHeading level={2} className="m-0 truncate text-heading-lg leading-tight font-[720] tracking-[-0.01em]">
                {label}
              </LandingHeading>
              <div className="num mt-1 flex flex-wrap items-center gap-x-2 text-body text-ink-2">
                <span>
                  <strong className="font-semibold text-ink">{formatBytes(category.size)}</strong> {t('common.total')}
                </span>
                <span className="text-ink-3">·</span>
                <span>
                  {formatCount(category.count)} {itemsWord}
                </span>
                <span className="text-ink-3">·</span>
                <span className="inline-flex items-center gap-1.5">
                  <span className="h-2 w-2 rounded-full" style={{ background: safety.color }} />
                  {t(safety.key)}
                </span>
              </div>
            </div>
          </div>

          <div className="card-soft flex items-start gap-2.5 px-4 py-3 text-body">
            <BrandLogo size={24} animated />
            <p className="m-0 min-w-0 pt-[3px] leading-relaxed text-ink-2">
              <strong className="font-semibold text-ink">Pel：</strong>
              {category.aiSummary}
            </p>
          </div>

          <div className="flex flex-wrap items-center gap-2">
            <span className="chip bg-[var(--wash-brand)]! text-brand-deep!">{t('common.allCount', { count: formatCount(items.length) })}</span>
            <span className="chip">{t('categoryDetail.longUnusedCount', { count: formatCount(staleCount) })}</span>
            <span className="chip" data-testid="category-recent">
              {t('categoryDetail.recent7Days', { count: formatCount(recentCount) })}
            </span>
            <span className="ml-auto text-footnote text-ink-3">{t('common.sort')}</span>
            <span className="chip">{t('common.sizeDesc')}</span>
          </div>

          <div className="card overflow-hidden" data-testid="category-table">
            <div
              className="grid items-center gap-3 border-b border-hairline px-4 py-2.5 text-footnote font-semibold text-ink-3"
              style={{ gridTemplateColumns: GRID }}
            >
              <span className="flex">
                <TriStateCheck state={categoryCheckState(category, selections)} onClick={() => onToggleCat(category.id)} label={label} />
              </span>
              <span />
              <span>{t('categoryDetail.namePath')}</span>
              <span>{t('common.type')}</span>
              <span className="text-right">{t('categoryDetail.recentAccess')}</span>
              <span className="text-right">{t('common.size')}</span>
            </div>
            <div className="flex flex-col p-1.5">
              {items.map((item) => (
                <DetailRow
                  key={itemKey(item)}
                  item={item}
                  color={color}
                  selected={isItemSelected(selections, category.id, item)}
                  age={formatDaysAgo(item.daysAgo, locale)}
                  onToggle={() => onToggleItem(category.id, itemKey(item))}
                />
              ))}
            </div>
          </div>
        </div>
      </div>

      <div className="footer-bar flex flex-none items-center gap-4 px-7 py-3" data-testid="category-footer">
        <div className="num min-w-0 text-body text-ink-2">
          {t('common.selected')}{' '}
          <strong className="text-headline font-semibold text-ink" data-testid="category-footer-size">
            {formatBytes(cleaned.size)}
          </strong>
          {' · '}
          <span data-testid="category-footer-count">{t('common.items', { count: formatCount(cleaned.count) })}</span>
        </div>
        <Button variant="primary" className="ml-auto" disabled={figures.count === 0} onClick={onClean} data-testid="category-clean">
          <Icon name="trash" size={14} />
          {t('categoryDetail.cleanSelected')}
        </Button>
      </div>
    </div>
  );
}

function DetailRow({
  item,
  color,
  selected,
  age,
  onToggle,
}: {
  item: CleanItem;
  color: string;
  selected: boolean;
  age: string;
  onToggle(): void;
}) {
  const { t } = useI18n();
  const selectable = isSelectable(item);
  const typeLabel = itemTypeLabel(item);
  const typeText = 'text' in typeLabel ? typeLabel.text : t(typeLabel.key);
  return (
    // The check box is the row's keyboard control; a click anywhere on the row is a larger target for the mouse.
    // eslint-disable-next-line jsx-a11y/click-events-have-key-events, jsx-a11y/no-static-element-interactions
    <div
      className={cn('row grid items-center gap-3 px-2.5 py-2', selected && 'selected', selectable ? 'cursor-pointer' : 'cursor-default')}
      style={{ gridTemplateColumns: GRID, opacity: selectable ? 1 : 0.58 }}
      // An item that cannot be selected is shown faded and announced as unavailable.
      aria-disabled={!selectable || undefined}
      onClick={selectable ? onToggle : undefined}
      data-item={item.id}
      data-selected={selected}
    >
      <TriStateCheck state={selected ? 'checked' : 'unchecked'} onClick={onToggle} disabled={!selectable} label={item.name} />
      {item.app ? <Icon name="app" size={17} color={color} /> : <Icon name={fileIconName(item)} size={17} color="#8e9aaf" />}
      <div className="min-w-0">
        <ItemNameLines item={item} />
      </div>
      <CutText text={typeText} className="text-small text-ink-2" data-type />
      <span className="num text-right text-small text-ink-2">{age}</span>
      <span className="num text-right text-body font-semibold">{formatBytes(item.size)}</span>
    </div>
  );
}
