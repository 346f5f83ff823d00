// The report of one stored cleanup: figures, successful items, failures and the rule
// versions involved.
import type { ReactNode } from 'react';
import { formatBytes, formatCount, formatHistoryTime } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Badge } from '@/components/ui/badge';
import { CutText } from '@/components/CutText';
import { entryHeading, itemDisplayName, kindText, reportItems, safetyBadge, type CleanHistoryEntry } from './historyModel';

export function HistoryReport({ entry }: { entry: CleanHistoryEntry | null }) {
  const { t, locale } = useI18n();
  if (!entry) return <p className="m-0 text-body text-ink-3">{t('history.pickRecord')}</p>;
  return (
    <div className="flex flex-col gap-5" data-testid="history-report" data-entry={entry.id}>
      <div className="flex items-start gap-4">
        <div className="min-w-0 flex-1">
          <h3 className="m-0 truncate text-title font-semibold" data-testid="report-heading">
            {entryHeading(entry, t)}
          </h3>
          <div className="mt-0.5 text-small text-ink-3" data-testid="report-meta">
            {formatHistoryTime(entry.completedAt, locale, t('history.unknownTime'))} · {kindText(entry.kind, t)}
          </div>
        </div>
        <div className="num flex-none text-heading-sm font-semibold text-brand-deep">{formatBytes(entry.freedBytes)}</div>
      </div>
      <div className="grid grid-cols-3 gap-3">
        <Tile label={t('history.successItems')} value={entry.succeededCount} />
        <Tile label={t('history.failedItems')} value={entry.failedCount} danger={entry.failedCount > 0} />
        <Tile label={t('history.ruleVersions')} value={entry.rules.length} />
      </div>
      <div className="grid grid-cols-2 gap-5">
        <Section title={t('history.successItems')}>
          {entry.items.length === 0 ? (
            <Note>{t('history.oldNoItems')}</Note>
          ) : (
            <ul className="m-0 flex list-none flex-col gap-1 p-0" data-testid="report-items">
              {reportItems(entry).map((item, index) => {
                const badge = safetyBadge(item.safety);
                return (
                  <li key={`${item.itemId}-${index}`} className="flex items-center gap-2 rounded-[8px] bg-hover px-2.5 py-1.5" data-item={item.itemId}>
                    <div className="min-w-0 flex-1" title={item.path}>
                      <CutText text={itemDisplayName(item)} className="block text-body font-medium text-ink" />
                      <div className="num truncate text-caption text-ink-3">{item.path}</div>
                    </div>
                    <span className="num flex-none text-footnote text-ink-2">{item.size > 0 ? formatBytes(item.size) : t('common.unknown')}</span>
                    <Badge variant={badge.variant}>{badge.key ? t(badge.key) : ''}</Badge>
                  </li>
                );
              })}
            </ul>
          )}
        </Section>
        <Section title={t('history.failuresTitle')}>
          {entry.failures.length === 0 ? (
            <Note>{t('history.noFailures')}</Note>
          ) : (
            <ul className="m-0 flex list-none flex-col gap-1.5 p-0" data-testid="report-failures">
              {entry.failures.map((failure, index) => (
                <li key={`${failure.itemId}-${index}`} className="flex flex-col gap-1 rounded-[8px] bg-hover px-2.5 py-2">
                  <span className="flex items-center gap-2">
                    <Badge variant="destructive">{t('history.failedItems')}</Badge>
                    <span className="min-w-0 text-small break-words text-ink">{failure.reason}</span>
                  </span>
                  <span className="num truncate text-caption text-ink-3" title={failure.path}>
                    {failure.path}
                  </span>
                </li>
              ))}
            </ul>
          )}
        </Section>
      </div>
      <Section title={t('history.ruleRefsTitle')}>
        {entry.rules.length === 0 ? (
          <Note>{t('history.noRuleRefs')}</Note>
        ) : (
          <div className="flex flex-wrap gap-1.5" data-testid="report-rules">
            {entry.rules.map((rule, index) => (
              <Badge key={`${rule.ruleId}-${index}`} variant="outline" className="num">
                {rule.ruleId}@{rule.ruleVersion} · {t('history.ruleItemCount', { count: formatCount(rule.itemCount) })}
              </Badge>
            ))}
          </div>
        )}
      </Section>
    </div>
  );
}

function Tile({ label, value, danger = false }: { label: string; value: number; danger?: boolean }) {
  return (
    <div className="card-soft px-3.5 py-3">
      <div className="text-footnote text-ink-3">{label}</div>
      <div className={`num mt-1 text-heading-sm font-semibold ${danger ? 'text-danger' : 'text-ink'}`}>{formatCount(value)}</div>
    </div>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="min-w-0">
      <h4 className="m-0 mb-2 text-body font-semibold text-ink-2">{title}</h4>
      {children}
    </section>
  );
}

function Note({ children }: { children: ReactNode }) {
  return <p className="m-0 rounded-[8px] border border-dashed border-hairline px-3 py-3 text-small text-ink-3">{children}</p>;
}
