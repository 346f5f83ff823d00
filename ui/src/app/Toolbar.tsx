import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';

function ToolButton({ label, disabled, onClick, children }: { label: string; disabled?: boolean; onClick(): void; children: React.ReactNode }) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      disabled={disabled}
      onClick={onClick}
      className="inline-flex h-7 w-7 cursor-pointer items-center justify-center rounded-[7px] border-0 bg-transparent text-ink-2 transition-colors hover:bg-hover hover:text-ink disabled:cursor-default disabled:opacity-35 disabled:hover:bg-transparent"
    >
      {children}
    </button>
  );
}

export function Toolbar({
  title,
  canBack,
  canForward,
  refreshing,
  onBack,
  onForward,
  onRefresh,
}: {
  title: string;
  canBack: boolean;
  canForward: boolean;
  refreshing: boolean;
  onBack(): void;
  onForward(): void;
  onRefresh(): void;
}) {
  const { t } = useI18n();
  return (
    <header className="flex h-[44px] flex-none items-center gap-1 border-b border-hairline px-3" data-testid="toolbar">
      <ToolButton label={t('action.back')} disabled={!canBack} onClick={onBack}>
        <Icon name="chevron" size={16} style={{ transform: 'rotate(180deg)' }} />
      </ToolButton>
      <ToolButton label={t('action.forward')} disabled={!canForward} onClick={onForward}>
        <Icon name="chevron" size={16} />
      </ToolButton>
      <h1 className="m-0 ml-2 truncate text-callout font-semibold" data-testid="toolbar-title">
        {title}
      </h1>
      <div className="flex-1" />
      <ToolButton label={t('action.refresh')} disabled={refreshing} onClick={onRefresh}>
        <Icon name="refresh" size={15} className={refreshing ? 'animate-spin' : undefined} />
      </ToolButton>
    </header>
  );
}
