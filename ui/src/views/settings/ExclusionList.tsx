// One exclusion list: an input with its buttons, then the entries with remove buttons.
import { useState, type ReactNode } from 'react';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { Input } from '@/components/ui/input';

export function ExclusionList({
  kind,
  entries,
  placeholder,
  emptyText,
  disabled,
  onAdd,
  onRemove,
  extraButton,
}: {
  kind: 'paths' | 'apps';
  entries: string[];
  placeholder: string;
  emptyText: string;
  disabled: boolean;
  onAdd(entry: string): void;
  onRemove(entry: string): void;
  extraButton?: ReactNode;
}) {
  const { t } = useI18n();
  const [text, setText] = useState('');
  const add = () => {
    if (disabled || text.trim() === '') return;
    onAdd(text);
    setText('');
  };
  return (
    <div className="flex flex-col gap-3" data-testid={`exclusion-${kind}`}>
      <div className="flex items-center gap-2">
        <Input
          value={text}
          placeholder={placeholder}
          disabled={disabled}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              add();
            }
          }}
          data-testid="exclusion-input"
        />
        {extraButton}
        <Button variant="primary" size="sm" disabled={disabled || text.trim() === ''} onClick={add} data-testid="exclusion-add">
          {t('settings.exclusions.add')}
        </Button>
      </div>
      {entries.length === 0 ? (
        <div className="rounded-[8px] border border-dashed border-hairline px-3 py-4 text-center text-small text-ink-3" data-testid="exclusion-empty">
          {emptyText}
        </div>
      ) : (
        <ul className="m-0 flex list-none flex-col gap-1 p-0">
          {entries.map((entry) => (
            <li key={entry} className="flex items-center gap-2 rounded-[8px] bg-card px-3 py-1.5" data-entry={entry}>
              <span className="num min-w-0 flex-1 truncate text-body" title={entry}>
                {entry}
              </span>
              <Button
                variant="ghost"
                size="icon-xs"
                disabled={disabled}
                aria-label={t('settings.remove')}
                title={t('settings.remove')}
                onClick={() => onRemove(entry)}
                data-testid="exclusion-remove"
              >
                <Icon name="minus" size={13} />
              </Button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
