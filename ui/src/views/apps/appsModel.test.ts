import { describe, expect, it } from 'vitest';
import { confidenceLabel, defaultTicks, hasPermissionFailure, kindChip, needsManualSelect, riskLabel, shownApp, toggleTick, visibleApps, type InstalledApp, type UninstallCandidate } from './appsModel';

const app = (displayName: string, bundleId: string, sizeBytes: number, dataBytes = 0): InstalledApp => ({
  path: `/Applications/${displayName}.app`,
  displayName,
  bundleId,
  version: '',
  iconDataUrl: null,
  sizeBytes,
  bundleSizeBytes: sizeBytes - dataBytes,
  dataBytes,
  dataPathCount: 0,
  source: '系统应用目录',
});

const candidate = (over: Partial<UninstallCandidate>): UninstallCandidate => ({
  id: 'x',
  kind: 'cache',
  label: '缓存',
  path: '/p',
  sizeBytes: 1,
  risk: 'safe',
  confidence: 'high',
  evidence: [],
  reason: '',
  defaultSelected: true,
  requiresConfirmation: false,
  shared: false,
  protected: false,
  protectedReason: null,
  ruleId: null,
  ...over,
});

describe('visible apps', () => {
  const apps = [app('Safari', 'com.apple.Safari', 10, 2), app('Zed', 'dev.zed', 30), app('Atom', 'com.github.atom', 10, 5)];
  it('searches name, bundle id and path; a blank search shows all', () => {
    expect(visibleApps(apps, ' COM.APPLE ', 'size').map((a) => a.displayName)).toEqual(['Safari']);
    expect(visibleApps(apps, '   ', 'name')).toHaveLength(3);
    expect(visibleApps(apps, 'zed.app', 'name').map((a) => a.displayName)).toEqual(['Zed']);
  });
  it('sorts stably by size, data or name', () => {
    expect(visibleApps(apps, '', 'size').map((a) => a.displayName)).toEqual(['Zed', 'Safari', 'Atom']);
    expect(visibleApps(apps, '', 'data').map((a) => a.displayName)).toEqual(['Atom', 'Safari', 'Zed']);
    expect(visibleApps(apps, '', 'name').map((a) => a.displayName)).toEqual(['Atom', 'Safari', 'Zed']);
  });
  it('shows the selected app, else the first', () => {
    expect(shownApp(apps, '/Applications/Zed.app')?.displayName).toBe('Zed');
    expect(shownApp(apps, '/gone')?.displayName).toBe('Safari');
    expect(shownApp([], null)).toBeNull();
  });
});

describe('candidates', () => {
  it('ticks by default only what is selected, unprotected, unshared and not risky', () => {
    const list = [
      candidate({ id: 'a' }),
      candidate({ id: 'b', risk: 'HIGH' }),
      candidate({ id: 'c', shared: true }),
      candidate({ id: 'd', protected: true, protectedReason: 'r' }),
      candidate({ id: 'e', defaultSelected: false }),
      candidate({ id: 'f', risk: 'careful' }),
    ];
    expect(defaultTicks(list)).toEqual(['a', 'f']);
  });
  it('never toggles a protected candidate; appends others at the end', () => {
    expect(toggleTick(['a'], candidate({ id: 'b' }))).toEqual(['a', 'b']);
    expect(toggleTick(['a', 'b'], candidate({ id: 'a' }))).toEqual(['b']);
    expect(toggleTick(['a'], candidate({ id: 'p', protected: true }))).toEqual(['a']);
  });
  it('labels risk, confidence and kind', () => {
    expect(riskLabel('HIGH')).toEqual({ key: 'safety.risky' });
    expect(riskLabel('low')).toEqual({ key: 'safety.safe' });
    expect(riskLabel('odd')).toEqual({ text: 'odd' });
    expect(riskLabel('')).toEqual({ key: 'apps.risk.unknown' });
    expect(confidenceLabel('medium')).toEqual({ key: 'apps.confidence.medium' });
    expect(confidenceLabel('')).toEqual({ key: 'apps.confidence.unknown' });
    expect(kindChip({ kind: 'bundle', label: '应用本体' })).toEqual({ key: 'apps.bundle' });
    expect(kindChip({ kind: 'cache', label: '' })).toEqual({ key: 'apps.relatedData' });
  });
  it('asks for a manual tick only for unticked, unprotected, delicate candidates', () => {
    expect(needsManualSelect(candidate({ shared: true }), false)).toBe(true);
    expect(needsManualSelect(candidate({ shared: true }), true)).toBe(false);
    expect(needsManualSelect(candidate({ protected: true, shared: true }), false)).toBe(false);
    expect(needsManualSelect(candidate({}), false)).toBe(false);
  });
  it('tells permission failures apart', () => {
    const item = { kind: 'data', label: '', path: '/p', sizeBytes: 0 };
    expect(hasPermissionFailure({ removedItems: [], failedItems: [{ item, error: '移入废纸篓失败: Permission denied (os error 13)' }], freedBytes: 0 })).toBe(true);
    expect(hasPermissionFailure({ removedItems: [], failedItems: [{ item, error: 'disk full' }], freedBytes: 0 })).toBe(false);
    expect(hasPermissionFailure(null)).toBe(false);
  });
});
