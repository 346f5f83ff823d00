// What kind of thing a scan item is, for its type column and icon: the scan's own
// type text first, then the app it belongs to, then the file kind the scan read.
import type { CleanItem } from '@/lib/types';
import { fileTypeKey } from '@/i18n/labels';
import type { MessageKey } from '@/i18n/translate';

type KindFields = Pick<CleanItem, 'type' | 'app' | 'meta'>;

/** The type column: a type text of the scan, else a key to translate. */
export function itemTypeLabel(item: KindFields): { text: string } | { key: MessageKey } {
  if (item.type) return { text: item.type };
  if (item.app) return { key: 'categoryDetail.fileData' };
  // Items without meta (older stored scans) are folders, as the scan lists them.
  return { key: fileTypeKey(item.meta?.fileType) ?? 'common.folder' };
}

/** The folder icon only for what is (or may be) a folder; a file gets the document icon. */
export function fileIconName(item: Pick<CleanItem, 'meta'>): 'doc' | 'folder' {
  const fileType = item.meta?.fileType;
  return fileTypeKey(fileType) !== null && fileType !== 'directory' ? 'doc' : 'folder';
}

/** Items changed in the last 7 days (today counts as day 0). */
export function changedInLastWeek(items: readonly Pick<CleanItem, 'daysAgo'>[]): number {
  return items.filter((item) => typeof item.daysAgo === 'number' && item.daysAgo < 7).length;
}
