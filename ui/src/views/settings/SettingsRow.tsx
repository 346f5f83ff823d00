import type { ReactNode } from 'react';

export function SettingsRow({ title, subtitle, control, details }: { title: ReactNode; subtitle?: ReactNode; control?: ReactNode; details?: ReactNode }) {
  return (
    <div className="border-b border-hairline px-5 py-4 last:border-b-0">
      <div className="flex items-center justify-between gap-6">
        <div className="min-w-0">
          <div className="text-callout font-semibold">{title}</div>
          {subtitle !== undefined && <div className="mt-0.5 text-footnote text-ink-2">{subtitle}</div>}
        </div>
        {control !== undefined && <div className="flex flex-none items-center gap-2">{control}</div>}
      </div>
      {details !== undefined && <div className="mt-3">{details}</div>}
    </div>
  );
}

export function ControlGroup({ label, children }: { label: ReactNode; children: ReactNode }) {
  return (
    <div>
      <div className="mb-1.5 text-caption font-medium text-ink-3">{label}</div>
      <div className="rounded-[8px] bg-hover p-3">{children}</div>
    </div>
  );
}
