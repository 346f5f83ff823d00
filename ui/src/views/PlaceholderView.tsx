import { Icon } from '@/components/Icon';

/** Stands in for a view that is not in this build yet: its title, nothing else. */
export function PlaceholderView({ title, icon = 'info', view }: { title: string; icon?: string; view: string }) {
  return (
    <div className="flex h-full items-center justify-center px-8" data-testid={`view-${view}`}>
      <div className="card-soft flex min-w-[280px] flex-col items-center gap-3 px-10 py-9 text-center">
        <div className="flex h-12 w-12 items-center justify-center rounded-[14px] bg-[var(--wash-brand)] text-brand-deep">
          <Icon name={icon} size={22} />
        </div>
        <h2 className="m-0 text-title font-semibold">{title}</h2>
      </div>
    </div>
  );
}
