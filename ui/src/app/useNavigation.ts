// The page's place: the shown view with its back and forward lists, and the route
// targets other views hand over (followed only when they name a view that exists).
import { useCallback, useEffect, useRef, useState } from 'react';
import { installRouteHook } from '@/lib/bridge/testHooks';
import type { Category } from '@/lib/types';
import { initialNav, isRouteTarget, navigateTo, type NavState, type ViewId } from './navigation';

export type Navigate = (view: ViewId, options?: { replace?: boolean }) => void;

export function useNavigation() {
  const [nav, setNav] = useState<NavState>(initialNav);
  const navigate: Navigate = useCallback((view, options = {}) => {
    setNav((state) => navigateTo(state, view, options.replace ?? false));
  }, []);
  return { nav, setNav, navigate };
}

/** Follows a target that comes with data when it names a fixed view or a loaded category. */
export function useFollowRoute(navigate: Navigate, categories: Category[]): (target: unknown) => void {
  const loaded = useRef(categories);
  loaded.current = categories;
  const followRoute = useCallback(
    (target: unknown) => {
      if (isRouteTarget(target, loaded.current.map((c) => c.id))) navigate(target);
    },
    [navigate],
  );

  // Test hook, like the bridge's: only present when a test has put canned answers in place.
  useEffect(() => installRouteHook(followRoute), [followRoute]);

  return followRoute;
}
