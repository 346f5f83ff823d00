import { afterEach, describe, expect, it } from 'vitest';
import { fetchOptimizationReport, readCachedReport, resetOptimizationCache } from './optimizationCache';
import { actionLabel, categoryLabelKey, hasAction, scoreColor, sortBySeverity, type OptimizationSuggestion, type SystemOptimizationReport } from './optimizationModel';

const suggestion = (id: string, severity: string, extra: Partial<OptimizationSuggestion> = {}): OptimizationSuggestion => ({
  id,
  title: id,
  description: '',
  category: 'storage',
  severity,
  evidence: [],
  actionKind: 'manual',
  target: null,
  defaultActionLabel: null,
  executable: false,
  protected: true,
  ...extra,
});

const report = (score: number): SystemOptimizationReport => ({ score, summary: '', issueCount: 0, suggestions: [] });

describe('optimisation report display', () => {
  it('orders by severity and keeps the report order within one', () => {
    const sorted = sortBySeverity([suggestion('w', 'warning'), suggestion('c1', 'critical'), suggestion('i', 'info'), suggestion('c2', 'critical'), suggestion('x', 'odd')]);
    expect(sorted.map((s) => s.id)).toEqual(['c1', 'c2', 'w', 'i', 'x']);
  });

  it('colours the score by band', () => {
    expect(scoreColor(80)).toBe('var(--brand-deep)');
    expect(scoreColor(79)).toBe('var(--tone-amber)');
    expect(scoreColor(60)).toBe('var(--tone-amber)');
    expect(scoreColor(59)).toBe('var(--tone-rust)');
  });

  it('offers a button only for routes and System Settings, labelled by the report first', () => {
    const t = (key: string) => key;
    expect(hasAction(suggestion('m', 'info'))).toBe(false);
    expect(hasAction(suggestion('e', 'info', { actionKind: 'execute', target: 'zorv-x' }))).toBe(false);
    expect(actionLabel(suggestion('r', 'info', { actionKind: 'route', target: 'history' }), t)).toBe('system.action.view');
    expect(actionLabel(suggestion('s', 'info', { actionKind: 'system-settings' }), t)).toBe('system.action.systemSettings');
    expect(actionLabel(suggestion('s', 'info', { actionKind: 'system-settings', defaultActionLabel: '打开系统设置' }), t)).toBe('打开系统设置');
    expect(actionLabel(suggestion('o', 'info', { actionKind: 'other' }), t)).toBe('system.action.default');
    expect(categoryLabelKey('startup')).toBe('system.category.startup');
    expect(categoryLabelKey('network')).toBeNull();
  });
});

describe('page-wide report cache', () => {
  afterEach(resetOptimizationCache);

  it('joins the request in flight, answers the cached report, and a forced fetch asks again', async () => {
    let calls = 0;
    let release: (r: SystemOptimizationReport) => void = () => undefined;
    const slow = () => {
      calls += 1;
      return new Promise<SystemOptimizationReport>((resolve) => (release = resolve));
    };
    const first = fetchOptimizationReport(false, slow);
    const joined = fetchOptimizationReport(false, slow);
    expect(calls).toBe(1);
    release(report(66));
    expect(await first).toEqual(report(66));
    expect(await joined).toEqual(report(66));
    expect(readCachedReport()).toEqual(report(66));

    expect(await fetchOptimizationReport(false, slow)).toEqual(report(66));
    expect(calls).toBe(1);
    const forced = fetchOptimizationReport(true, slow);
    expect(calls).toBe(2);
    release(report(90));
    expect(await forced).toEqual(report(90));
    expect(readCachedReport()).toEqual(report(90));
  });

  it('keeps the old report when a request fails', async () => {
    await fetchOptimizationReport(false, () => Promise.resolve(report(70)));
    await expect(fetchOptimizationReport(true, () => Promise.reject(new Error('boom')))).rejects.toThrow('boom');
    expect(readCachedReport()).toEqual(report(70));
    let calls = 0;
    await fetchOptimizationReport(false, () => {
      calls += 1;
      return Promise.resolve(report(1));
    });
    expect(calls).toBe(0);
  });
});
