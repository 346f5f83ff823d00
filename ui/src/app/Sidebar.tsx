import { useEffect, useState } from 'react';
import { appVersion } from '@/lib/bridge';
import { safeHexColor } from '@/lib/safeValues';
import { PAGE_VERSION } from '@/lib/version';
import type { Category, DiskUsage } from '@/lib/types';
import { formatBytes } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { BrandLogo } from '@/components/BrandLogo';
import { Icon } from '@/components/Icon';
import { cn } from '@/components/ui/cn';
import { SIDEBAR_ENTRIES } from './navigation';

export function Sidebar({
  disk,
  categories,
  scanned,
  active,
  onSelect,
}: {
  disk: DiskUsage;
  categories: Category[];
  /** A scan has finished, even one that found nothing. */
  scanned: boolean;
  active: string | null;
  onSelect(entry: string): void;
}) {
  const { t } = useI18n();
  const [version, setVersion] = useState(PAGE_VERSION);
  useEffect(() => {
    let live = true;
    appVersion()
      .then((v) => live && setVersion(v))
      // Without an answer the page's own version stands.
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  const reclaimable = categories.reduce((sum, c) => sum + (c.size || 0), 0);

  return (
    <aside
      className="flex w-[232px] flex-none flex-col border-r border-hairline px-3 pt-4 pb-3"
      style={{ background: 'var(--surface-sidebar)', backdropFilter: 'blur(60px)', WebkitBackdropFilter: 'blur(60px)' }}
      data-testid="sidebar"
    >
      <div className="flex items-center gap-2.5 px-1.5">
        <BrandLogo size={26} animated />
        <div className="min-w-0">
          <div className="text-subhead leading-tight font-bold tracking-[-0.01em]">Pellacor Tarnel</div>
          <div className="truncate text-caption text-ink-3">{t('nav.subtitle')}</div>
        </div>
      </div>

      <div className="card-soft mt-4 px-3 py-2.5" data-testid="sidebar-disk">
        <div className="flex items-baseline justify-between gap-2 text-footnote">
          <span className="text-ink-2">{t('common.used')}</span>
          <span className="num truncate font-medium text-ink">
            {formatBytes(disk.used)} / {formatBytes(disk.total)}
          </span>
        </div>
        <div className="mt-2 flex h-[5px] overflow-hidden rounded-full bg-track">
          {disk.breakdown.map((segment) => (
            <div
              key={segment.id}
              style={{
                width: `${disk.total > 0 ? (segment.size / disk.total) * 100 : 0}%`,
                background: safeHexColor(segment.color, '#9aa5a0'),
              }}
            />
          ))}
        </div>
        <div className="mt-2 flex items-center gap-1.5 text-footnote text-ink-2">
          <Icon name="sparkle" size={12} color="var(--brand-deep)" />
          <span className="truncate">
            {reclaimable > 0 || scanned ? t('common.reclaimable', { size: formatBytes(reclaimable) }) : t('common.notScanned')}
          </span>
        </div>
      </div>

      <nav className="mt-4 flex flex-col gap-[3px] pl-2.5">
        {SIDEBAR_ENTRIES.map((entry) => {
          const isActive = entry.id === active;
          return (
            <button
              key={entry.id}
              type="button"
              className={cn('side-item', isActive && 'active')}
              aria-current={isActive ? 'page' : undefined}
              data-nav={entry.id}
              onClick={() => onSelect(entry.id)}
            >
              <span
                className="si-icon"
                style={{
                  background: isActive ? 'var(--brand-deep)' : 'color-mix(in srgb, var(--brand-deep) 15%, transparent)',
                }}
              >
                <Icon name={entry.icon} size={12} color={isActive ? 'var(--on-brand)' : 'var(--brand-deep)'} />
              </span>
              <span className="truncate">{t(entry.label)}</span>
            </button>
          );
        })}
      </nav>

      <div className="flex-1" />
      <div className="flex items-center justify-between px-1.5 text-caption text-ink-3">
        <span>{t('about.version')}</span>
        <span className="num" data-testid="sidebar-version">v{version}</span>
      </div>
    </aside>
  );
}
