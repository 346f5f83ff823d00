// An item's name with its long-unused and copies badges, and its path below: the
// middle of an item row in the results list and in the category table alike.
import type { CleanItem } from '@/lib/types';
import { useI18n } from '@/i18n/I18nProvider';
import { CutText } from '@/components/CutText';

export function ItemNameLines({ item }: { item: CleanItem }) {
  const { t } = useI18n();
  return (
    <>
      <div className="flex min-w-0 items-center gap-1.5">
        <CutText text={item.name} className="text-callout font-medium" />
        {item.stale === true && (
          <span className="flex-none rounded-full bg-[color-mix(in_srgb,var(--risk-danger)_12%,transparent)] px-1.5 py-px text-tiny font-semibold text-danger">
            {t('categoryDetail.longUnused')}
          </span>
        )}
        {typeof item.copies === 'number' && item.copies !== 0 && (
          <span className="flex-none rounded-full bg-[#6c5ce71f] px-1.5 py-px text-tiny font-semibold text-[#6c5ce7]">
            {t('categoryDetail.copies', { count: item.copies })}
          </span>
        )}
      </div>
      <div className="num truncate text-caption text-ink-3" title={item.path}>
        {item.path}
      </div>
    </>
  );
}
