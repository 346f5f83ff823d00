import { describe, expect, it } from 'vitest';
import {
  clearGroup,
  confidenceKey,
  defaultTicks,
  riskChip,
  rowTooltip,
  selectRecommended,
  tickFigures,
  toggleTick,
  type DeepCleanGroup,
  type DeepCleanItem,
  type DeepCleanPlan,
} from './presetsModel';

const item = (id: string, extra: Partial<DeepCleanItem> = {}): DeepCleanItem => ({
  id,
  label: id,
  path: `/p/${id}`,
  displayPath: `~/p/${id}`,
  reason: '',
  evidence: [],
  risk: 'safe',
  confidence: 'high',
  protected: false,
  requiresConfirmation: false,
  defaultSelected: true,
  sizeBytes: 10,
  ...extra,
});

const group = (id: string, items: DeepCleanItem[]): DeepCleanGroup => ({ id, label: id, description: '', totalBytes: 0, items });

const plan: DeepCleanPlan = {
  id: 'plan',
  totalBytes: 0,
  groups: [
    group('a', [item('safe'), item('risky', { risk: 'risky' }), item('guarded', { protected: true }), item('optional', { defaultSelected: false })]),
    group('b', [item('careful', { risk: 'careful', sizeBytes: 5 })]),
  ],
};

describe('one-click ticks', () => {
  it('ticks by default only recommended items that are neither protected nor risky, in plan order', () => {
    expect(defaultTicks(plan)).toEqual(['safe', 'careful']);
  });

  it('a plan of only risky or protected items starts with no ticks', () => {
    const p = { ...plan, groups: [group('x', [item('r', { risk: 'risky' }), item('g', { protected: true })])] };
    expect(defaultTicks(p)).toEqual([]);
  });

  it.each([
    ['ticks an unticked item at the end', ['careful'], 'optional', ['careful', 'optional']],
    ['unticks a ticked item', ['safe', 'careful'], 'safe', ['careful']],
    ['a protected item never changes', ['careful'], 'guarded', ['careful']],
  ])('%s', (_name, ticks, id, expected) => {
    const target = plan.groups.flatMap((g) => g.items).find((i) => i.id === id)!;
    expect(toggleTick(ticks, target)).toEqual(expected);
  });

  it('select recommended adds only default ticks and keeps others; clear removes the whole group', () => {
    expect(selectRecommended(['careful'], plan.groups[0])).toEqual(['careful', 'safe']);
    expect(clearGroup(['safe', 'optional', 'careful'], plan.groups[0])).toEqual(['careful']);
  });

  it('counts ticked size, protected and risky items', () => {
    expect(tickFigures(plan.groups.flatMap((g) => g.items), ['safe', 'careful'])).toEqual({
      count: 5,
      tickedCount: 2,
      tickedSize: 15,
      protectedCount: 1,
      riskyCount: 1,
    });
  });

  it('labels risk and confidence, unknown values as the middle ones', () => {
    expect(riskChip('safe').color).toBe('var(--safe)');
    expect(riskChip('risky').key).toBe('safety.risky');
    expect(riskChip('odd')).toEqual({ color: 'var(--careful)', key: 'safety.careful' });
    expect(confidenceKey('weird')).toBe('apps.confidence.medium');
    expect(rowTooltip(item('t', { reason: 'why', evidence: ['e1', 'e2'] }))).toBe('/p/t\nwhy\ne1\ne2');
  });
});
