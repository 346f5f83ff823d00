import { describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({ answer: undefined as unknown }));
vi.mock('./bridge', () => ({ invoke: async () => native.answer }));

import { answerProblem, invokeChecked, type CheckedCommand } from './answers';

const item = { id: 'cache:/a', name: 'a', path: '~/a', size: 10 };
const category = { id: 'app-cache', label: 'App caches', size: 10, count: 1, items: [item] };
const scan = { scanId: 's1', scannedAt: '2026-05-06T08:09:10Z', categories: [category] };
const permissions = { fullDiskAccess: 'granted', blockedHints: [{ id: 'mail', label: 'Mail' }], probes: [] };
const disk = { total: 100, used: 60, free: 40, breakdown: [{ id: 'used', label: 'Used', size: 60, color: '#000' }] };
const planItem = { id: 'p1', label: 'Caches', path: '/p', sizeBytes: 4096 };
const plan = { id: 'plan-1', totalBytes: 4096, groups: [{ id: 'g', label: 'G', items: [planItem] }] };

// [command, answer, the problem named (null when the answer fits)]
const CASES: [CheckedCommand, unknown, string | null][] = [
  ['get_prefs', { aiProviders: [{ id: 'openai' }], selectedAiProviderId: 'openai', weeklyAutoScan: true }, null],
  ['get_prefs', {}, null],
  ['get_prefs', null, 'answer is null, not an object'],
  ['get_prefs', [], 'answer is a list, not an object'],
  ['get_prefs', { aiProviders: {} }, 'answer.aiProviders is object, not a list'],
  ['get_prefs', { aiProviders: [null] }, 'answer.aiProviders[0] is null, not an object'],
  ['get_app_snapshot', { disk, permissions, lastScan: null, prefs: null }, null],
  ['get_app_snapshot', { disk, permissions, lastScan: { scanId: 's1', scannedAt: 'x' } }, null],
  ['get_app_snapshot', { disk: { ...disk, breakdown: null } }, 'answer.disk.breakdown is null, not a list'],
  ['get_app_snapshot', { disk: { ...disk, total: '100' } }, 'answer.disk.total is string, not a number'],
  ['get_app_snapshot', { lastScan: { scanId: 7 } }, 'answer.lastScan.scanId is number, not a text'],
  ['get_app_snapshot', 'snapshot', 'answer is string, not an object'],
  ['check_permissions', permissions, null],
  ['check_permissions', { fullDiskAccess: null }, 'answer.fullDiskAccess is null, not a text'],
  ['check_permissions', { ...permissions, blockedHints: [{ id: 'mail' }] }, 'answer.blockedHints[0].label is undefined, not a text'],
  ['start_scan', { scanId: 's1' }, null],
  ['start_scan', null, 'answer is null, not an object'],
  ['start_scan', { id: 's1' }, 'answer.scanId is undefined, not a text'],
  ['get_scan_results', scan, null],
  ['get_scan_results', null, null],
  ['get_scan_results', { ...scan, categories: [{ ...category, items: undefined }] }, null],
  ['get_scan_results', { scanId: 's1' }, 'answer.categories is undefined, not a list'],
  ['get_scan_results', { ...scan, categories: [{ ...category, items: [{ ...item, size: null }] }] }, 'answer.categories[0].items[0].size is null, not a number'],
  ['get_scan_results', { ...scan, categories: [category, { ...category, id: 3 }] }, 'answer.categories[1].id is number, not a text'],
  ['clean_items', { jobId: 'job-1' }, null],
  ['clean_items', {}, 'answer.jobId is undefined, not a text'],
  ['plan_deep_clean', plan, null],
  ['plan_deep_clean', { ...plan, groups: [{ id: 'g', label: 'G' }] }, null],
  ['plan_deep_clean', { ...plan, groups: null }, 'answer.groups is null, not a list'],
  ['plan_deep_clean', { ...plan, groups: [{ id: 'g', label: 'G', items: [{ ...planItem, sizeBytes: '4096' }] }] }, 'answer.groups[0].items[0].sizeBytes is string, not a number'],
  ['execute_deep_clean_plan', { succeededCount: 2, cleanedBytes: 8192, failedCount: 0 }, null],
  ['execute_deep_clean_plan', { succeededCount: 2, cleanedBytes: 8192 }, 'answer.failedCount is undefined, not a number'],
  ['get_clean_history', [], null],
  ['get_clean_history', [{ id: 'h1', kind: 'clean', items: [] }], null],
  ['get_clean_history', { entries: [] }, 'answer is object, not a list'],
  ['get_clean_history', [{ id: null }], 'answer[0].id is null, not a text'],
];

describe('core command answers', () => {
  it.each(CASES)('%s answering %j', (cmd, answer, problem) => {
    expect(answerProblem(cmd, answer)).toBe(problem);
  });

  it('refuses a misshapen answer with the command and the place in its error text', async () => {
    native.answer = { scanId: 's1', categories: 'none' };
    await expect(invokeChecked('get_scan_results')).rejects.toBe(
      'get_scan_results: unexpected answer: answer.categories is string, not a list',
    );
    native.answer = scan;
    await expect(invokeChecked('get_scan_results')).resolves.toBe(scan);
  });
});
