// The application menu's commands, which reach the page as native events.
import { useEffect } from 'react';
import { openExternal, type Unsubscribe } from '@/lib/bridge';
import { prepareProblemReport } from '@/lib/commands';
import { onMenuAbout, onMenuDashboard, onMenuFeedback, onMenuNewScan, onMenuSettings } from '@/lib/events';
import { supportMailtoUrl } from '@/lib/support';
import type { Navigate } from './useNavigation';

export function useMenuCommands(navigate: Navigate, setAboutOpen: (open: boolean) => void): void {
  useEffect(() => {
    let live = true;
    const stops: Unsubscribe[] = [];
    const keep = (subscription: Promise<Unsubscribe>) =>
      subscription.then((stop) => (live ? stops.push(stop) : stop())).catch(() => undefined);
    keep(onMenuSettings(() => navigate('settings')));
    keep(onMenuNewScan(() => navigate('scanning')));
    keep(onMenuDashboard(() => navigate('overview')));
    keep(onMenuAbout(() => setAboutOpen(true)));
    keep(
      onMenuFeedback(() => {
        prepareProblemReport().catch(() => {
          // The mail program still gets a draft, through the default handler.
          openExternal(supportMailtoUrl('Pellacor Tarnel feedback')).catch(() => undefined);
        });
      }),
    );
    return () => {
      live = false;
      stops.forEach((stop) => stop());
    };
  }, [navigate, setAboutOpen]);
}
