import type { CSSProperties } from 'react';
import { safeHexColor } from '@/lib/safeValues';
import { SAFETY_COLOR, safetyLevelLook } from '@/lib/safetyColors';
import type { Category, DiskUsage, LastScanSummary } from '@/lib/types';
import { formatBytes, formatCount, formatLocalDateTime, formatPercent, greetingKey } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { categoryLabel } from '@/i18n/labels';
import { BrandLogo } from '@/components/BrandLogo';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { LandingHeading } from '@/components/LandingHeading';
import { DiskRing } from './DiskRing';
import type { RunningScan } from './scan/runningScan';

/** Safety dot and label; anything but safe or careful reads as risky. */
export function safetyLook(safety: unknown): { color: string; key: string } {
  return safetyLevelLook(safety === 'safe' || safety === 'careful' ? safety : 'risky');
}

const SEVERITY_COLOR = { high: SAFETY_COLOR.risky, medium: 'var(--tone-orange)', low: 'var(--state-info)' } as const;

interface Finding {
  id: string;
  severity: keyof typeof SEVERITY_COLOR;
  title: string;
  body: string;
}

export function OverviewView({
  disk,
  categories,
  lastScan,
  runningScan = null,
  onStartScan,
  onStartSafeClean,
  onNavigate,
}: {
  disk: DiskUsage;
  categories: Category[];
  lastScan: LastScanSummary | null;
  runningScan?: RunningScan | null;
  onStartScan(): void;
  onStartSafeClean(): void;
  onNavigate(view: string): void;
}) {
  const { t } = useI18n();
  const total = categories.reduce((sum, c) => sum + (c.size || 0), 0);
  const hasItems = categories.length > 0;
  // A finished scan that found nothing is still a scan.
  const hasScan = hasItems || lastScan !== null;
  const findings: Finding[] = hasItems
    ? [
        { id: 'cleanable', severity: 'medium', title: t('overview.insight.cleanable.title', { size: formatBytes(total) }), body: t('overview.insight.cleanable.body') },
        { id: 'safe-first', severity: 'low', title: t('overview.insight.safeFirst.title'), body: t('overview.insight.safeFirst.body') },
      ]
    : hasScan
    ? [
        { id: 'nothing-found', severity: 'low', title: t('overview.nothingFound'), body: t('overview.insight.cleanable.body') },
      ]
    : [
        { id: 'scan-required', severity: 'low', title: t('overview.insight.scanRequired.title'), body: t('overview.insight.scanRequired.body') },
        { id: 'local-first', severity: 'low', title: t('overview.insight.localFirst.title'), body: t('overview.insight.localFirst.body') },
      ];

  return (
    <div className="scroll h-full" data-testid="view-overview">
      <div className="mx-auto flex max-w-[1220px] flex-col gap-4 px-7 pt-6 pb-10">
        <section className="overview-command">
          <div className="card-soft flex min-w-0 flex-col justify-center px-6 py-5">
            <div className="flex flex-wrap items-baseline justify-between gap-x-4 gap-y-1">
              <LandingHeading level={2} className="m-0 text-display leading-tight font-[760] tracking-[-0.02em]" data-testid="greeting">
                {t(greetingKey(new Date()))}
              </LandingHeading>
              {runningScan ? (
                <button
                  type="button"
                  className="num inline-flex cursor-pointer items-center gap-1.5 border-0 bg-transparent p-0 text-footnote font-semibold text-brand-deep"
                  onClick={onStartScan}
                  data-testid="scan-running"
                >
                  <span className="ai-dot" />
                  {t('scanning.status.scanning')} · {formatPercent(runningScan.progress)}
                </button>
              ) : (
                <span className="num text-footnote text-ink-3" data-testid="last-scan">
                  {lastScan ? t('overview.lastScan', { date: formatLocalDateTime(lastScan.scannedAt) }) : t('common.notScanned')}
                </span>
              )}
            </div>
            <p className="m-0 mt-1.5 text-lead text-ink-2" data-testid="scan-summary">
              {hasScan ? t('overview.hasScanSummary', { size: formatBytes(total) }) : t('overview.noScanSummary')}
            </p>
          </div>
          <div className="grid min-w-0 grid-cols-2 gap-3">
            <ActionCard icon="scan" title={t('nav.scan')} body={t('overview.scan.body')} onClick={onStartScan} delay={0} testId="action-scan" />
            <ActionCard icon="shield" title={t('nav.presets')} body={t('overview.quickClean.body')} onClick={onStartSafeClean} delay={70} testId="action-presets" />
          </div>
        </section>

        <section className="overview-grid-2">
          <div className="card flex min-w-0 flex-col px-6 py-5" data-testid="disk-card">
            <div className="flex items-baseline justify-between gap-3">
              <span className="text-caption font-semibold tracking-[0.08em] text-ink-3">MACINTOSH HD</span>
              <span className="num text-small text-ink-2">{formatBytes(disk.total)}</span>
            </div>
            <div className="mt-3 flex flex-1 flex-wrap items-center gap-x-8 gap-y-4">
              <DiskRing disk={disk} freeLabel={t('overview.diskFree')} />
              <div className="grid min-w-[180px] flex-1 grid-cols-2 gap-x-4 gap-y-3">
                {disk.breakdown.map((segment) => (
                  <div key={segment.id} className="min-w-0">
                    <div className="flex items-center gap-1.5 text-footnote text-ink-2">
                      <span className="h-2.5 w-2.5 flex-none rounded-[3px]" style={{ background: safeHexColor(segment.color, '#9aa5a0') }} />
                      <span className="truncate">{segment.label}</span>
                    </div>
                    <div className="num mt-0.5 pl-4 text-headline font-semibold">{formatBytes(segment.size)}</div>
                  </div>
                ))}
              </div>
            </div>
          </div>

          <div className="card flex min-w-0 flex-col px-6 py-5" data-testid="findings-card">
            <div className="flex items-center gap-2.5">
              <BrandLogo size={24} animated />
              <span className="text-subhead font-semibold">{t('overview.pelFindings')}</span>
              <span className="ai-pill ml-auto">
                <span className="ai-dot" />
                {hasScan ? t('overview.scanBased') : t('overview.waitingScan')}
              </span>
            </div>
            <div className="mt-4 flex flex-1 flex-col gap-2.5">
              {findings.map((finding) => (
                <div key={finding.id} className="card-soft flex items-stretch gap-3 px-3.5 py-3" data-finding={finding.id}>
                  <span className="w-[3px] flex-none rounded-full" style={{ background: SEVERITY_COLOR[finding.severity] }} />
                  <div className="min-w-0">
                    <div className="text-callout font-semibold">{finding.title}</div>
                    <div className="mt-0.5 text-small text-ink-2">{finding.body}</div>
                  </div>
                </div>
              ))}
            </div>
            <div className="mt-4">
              <Button variant="primary" onClick={onStartScan} data-testid="findings-scan">
                <Icon name="sparkle" size={14} />
                <span>{hasScan ? t('overview.rescan') : t('nav.scan')}</span>
                <span className="font-medium opacity-90">{t('overview.scanDuration')}</span>
              </Button>
            </div>
          </div>
        </section>

        <section className="mt-2">
          <h3 className="m-0 mb-3 text-subhead font-semibold">{t('overview.browseByCategory')}</h3>
          <div className="overview-tiles">
            {hasItems ? (
              categories.map((category, index) => (
                <CategoryTile key={category.id} category={category} index={index} onOpen={() => onNavigate(category.id)} />
              ))
            ) : (
              <div className="card-soft col-span-full flex items-center gap-3 px-5 py-5 text-callout text-ink-2" data-testid="empty-categories">
                <Icon name="info" size={16} color="var(--state-info)" />
                {hasScan ? t('overview.nothingFound') : t('overview.emptyCategories')}
              </div>
            )}
          </div>
        </section>
      </div>
    </div>
  );
}

function ActionCard({ icon, title, body, onClick, delay, testId }: { icon: string; title: string; body: string; onClick(): void; delay: number; testId: string }) {
  return (
    <button
      type="button"
      onClick={onClick}
      data-testid={testId}
      className="card interactive-card action-card flex min-w-0 flex-col items-start gap-3 border px-5 py-4 text-left"
      style={{ animationDelay: `${delay}ms` }}
    >
      <span className="flex h-9 w-9 items-center justify-center rounded-[10px] bg-[var(--wash-brand)] text-brand-deep">
        <Icon name={icon} size={18} />
      </span>
      <span className="min-w-0">
        <span className="block text-subhead font-semibold">{title}</span>
        <span className="mt-0.5 block text-small text-ink-2">{body}</span>
      </span>
    </button>
  );
}

function CategoryTile({ category, index, onOpen }: { category: Category; index: number; onOpen(): void }) {
  const { t } = useI18n();
  const color = safeHexColor(category.color, '#7f8c88');
  const safety = safetyLook(category.safety);
  const style: CSSProperties = { animationDelay: `${index * 55}ms` };
  return (
    <button type="button" className="card interactive-card category-tile flex min-w-0 flex-col gap-3 px-4 py-4 text-left" style={style} onClick={onOpen} data-category={category.id}>
      <div className="flex items-center justify-between gap-2">
        <span className="flex h-9 w-9 flex-none items-center justify-center rounded-[10px]" style={{ background: `${color}1f`, color }}>
          <Icon name={category.icon} size={18} />
        </span>
        <span className="flex min-w-0 items-center gap-1.5 text-caption text-ink-2">
          <span className="h-2 w-2 flex-none rounded-full" style={{ background: safety.color }} />
          <span className="truncate">{t(safety.key)}</span>
        </span>
      </div>
      <div className="min-w-0">
        <div className="truncate text-callout font-medium text-ink-2">{categoryLabel(category.id, t, category.label)}</div>
        <div className="num mt-0.5 text-heading leading-tight font-semibold">{formatBytes(category.size)}</div>
        <div className="num mt-0.5 text-footnote text-ink-3">{t('common.items', { count: formatCount(category.count) })}</div>
      </div>
    </button>
  );
}
