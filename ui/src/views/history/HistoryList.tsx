// The list of stored cleanups, newest first as stored.
import { formatBytes, formatHistoryTime } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Badge } from '@/components/ui/badge';
import { cn } from '@/components/ui/cn';
import { entryHeading, type CleanHistoryEntry } from './historyModel';

export function HistoryList({
  entries,
  shownId,
  onSelect,
}: {
  entries: CleanHistoryEntry[];
  shownId: string | null;
  onSelect(id: string): void;
}) {
  const { t, locale } = useI18n();
  if (entries.length === 0) {
    return <p className="m-0 p-3 text-body text-ink-3" data-testid="history-empty">{t('history.empty')}</p>;
  }
  return (
    <div className="flex flex-col gap-1" data-testid="history-list">
      {entries.map((entry) => {
        const shown = entry.id === shownId;
        return (
          <button
            key={entry.id}
            type="button"
            onClick={() => onSelect(entry.id)}
            aria-current={shown || undefined}
            data-entry={entry.id}
            data-kind={entry.kind}
            className={cn(
              'flex w-full cursor-pointer flex-col gap-1 rounded-[10px] border-0 px-3 py-2.5 text-left transition-colors',
              shown ? 'bg-card shadow-[var(--shadow-card)]' : 'bg-transparent hover:bg-card/60',
            )}
          >
            <span className="flex items-center gap-2">
              <span className="min-w-0 flex-1 truncate text-callout font-semibold text-ink" data-testid="entry-heading">
                {entryHeading(entry, t)}
              </span>
              {entry.failedCount > 0 ? (
                <Badge variant="destructive">{t('history.failedBadge', { count: entry.failedCount })}</Badge>
              ) : (
                <Badge variant="success">{t('history.doneBadge')}</Badge>
              )}
            </span>
            <span className="num flex justify-between gap-2 text-footnote text-ink-3">
              <span className="truncate">{formatHistoryTime(entry.completedAt, locale, t('history.unknownTime'))}</span>
              <span className="flex-none">{formatBytes(entry.freedBytes)}</span>
            </span>
          </button>
        );
      })}
    </div>
  );
}
