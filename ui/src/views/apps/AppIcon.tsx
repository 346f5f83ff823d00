// An application's icon, or a placeholder. The icon comes from the native side as a data
// URL and is shown only in the harmless form of an image.
import { Icon } from '@/components/Icon';
import { safeImageDataUrl } from '@/lib/safeValues';
import type { InstalledApp } from './appsModel';

export function AppIcon({ app, size }: { app: Pick<InstalledApp, 'iconDataUrl'>; size: number }) {
  const src = safeImageDataUrl(app.iconDataUrl);
  if (src) return <img src={src} alt="" width={size} height={size} className="shrink-0 object-contain" />;
  return (
    <span className="flex shrink-0 items-center justify-center rounded-[10px] bg-[var(--surface-2,rgba(127,127,127,.12))] text-ink-2" style={{ width: size, height: size }} data-icon-placeholder>
      <Icon name="app" size={Math.round(size / 2)} />
    </span>
  );
}
