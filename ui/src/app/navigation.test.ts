import { describe, expect, it } from 'vitest';
import { activeSidebarEntry, backToResults, goBack, goForward, initialNav, isRouteTarget, navigateTo, showsToolbar, sidebarTarget } from './navigation';

describe('navigation', () => {
  it('keeps view and history when navigating to the current view', () => {
    const state = navigateTo(initialNav, 'apps');
    expect(navigateTo(state, 'apps')).toBe(state);
  });

  it('goes back and forward, and a new navigation empties forward', () => {
    let s = navigateTo(navigateTo(initialNav, 'apps'), 'settings');
    s = goBack(s);
    expect(s).toEqual({ view: 'apps', past: ['overview'], future: ['settings'] });
    expect(goForward(s)).toEqual({ view: 'settings', past: ['overview', 'apps'], future: [] });
    expect(navigateTo(s, 'presets')).toEqual({ view: 'presets', past: ['overview', 'apps'], future: [] });
  });

  it('replaces the current view without recording it', () => {
    let s = navigateTo(navigateTo(initialNav, 'apps'), 'scanning');
    s = goBack(goForward(s));
    s = navigateTo(goForward(s), 'results', true);
    expect(s).toEqual({ view: 'results', past: ['overview', 'apps'], future: [] });
    expect(goBack(s).view).toBe('apps');
  });

  it('does nothing on Back or Forward with empty stacks', () => {
    expect(goBack(initialNav)).toBe(initialNav);
    expect(goForward(initialNav)).toBe(initialNav);
  });

  it.each([
    ['overview', 'overview'],
    ['scanning', 'scan'],
    ['results', 'scan'],
    ['cleaning', 'scan'],
    ['history', null],
    ['assistant', null],
    ['app-cache', null],
    ['settings', 'settings'],
  ])('view %s marks %s', (view, entry) => {
    expect(activeSidebarEntry(view)).toBe(entry);
  });

  it('maps the scan entry to the scanning view and hides the toolbar there', () => {
    expect(sidebarTarget('scan')).toBe('scanning');
    expect(sidebarTarget('apps')).toBe('apps');
    expect(showsToolbar('scanning')).toBe(false);
    expect(showsToolbar('cleaning')).toBe(false);
    expect(showsToolbar('results')).toBe(true);
  });

  it("a category's Back returns to results without growing the history", () => {
    const fromResults = navigateTo(navigateTo(navigateTo(initialNav, 'scanning'), 'results'), 'app-cache');
    const back = backToResults(fromResults);
    expect(back).toEqual({ view: 'results', past: ['overview', 'scanning'], future: ['app-cache'] });
    const fromHome = navigateTo(initialNav, 'app-cache');
    expect(backToResults(fromHome)).toEqual({ view: 'results', past: ['overview', 'app-cache'], future: [] });
  });
});

describe('route targets', () => {
  it.each([
    ['a fixed view', 'history', true],
    ['a loaded category', 'app-cache', true],
    ['a category that is not loaded', 'mail', false],
    ['an unknown id', 'not-a-view', false],
    ['an empty text', '', false],
    ['not a text', 42, false],
  ])('%s', (_name, target, allowed) => {
    expect(isRouteTarget(target, ['system-cache', 'app-cache'])).toBe(allowed);
  });
});
