// The one-click cleanup and the cleanup history against the real native side, in both
// languages: plan, ticks, a group and an item, execution with progress and the result
// kept through the re-plan, the page-wide cache; then the history with a smart clean
// and the one-click entry, a report and its export.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { formatBytes, makeFixtureHome, screenshot, writeFixtureFile } from '../lib/harness.js';
import { callsOf, emit } from '../lib/scanFixtures.js';
import { openPage, serverForSuite, withPage } from '../lib/session.js';
import { animationsSettled, settle, waitUntil } from '../lib/waits.js';

const TEXTS = {
  'en-US': {
    result: (n, size) => `Handled ${n} items, freed ${size}`,
    moveToTrash: (size) => `Move to Trash ${size}`,
    kinds: { clean: 'Smart Cleanup', 'deep-clean': 'One-Click Cleanup' },
    exported: 'Exported to ',
  },
  'zh-CN': {
    result: (n, size) => `已处理 ${n} 项，释放 ${size}`,
    moveToTrash: (size) => `移动到废纸篓 ${size}`,
    kinds: { clean: '智能清理', 'deep-clean': '一键清理' },
    exported: '已导出到 ',
  },
};

/** Caches, pip and tool caches, logs, an installer and Trash entries. */
function makeOneClickHome() {
  const fixture = makeFixtureHome();
  const { home, root } = fixture;
  writeFixtureFile(home, 'Library/Caches/SomeApp/blob.bin', 600 * 1024);
  writeFixtureFile(home, 'Library/Caches/OtherApp/cache.db', 300 * 1024);
  writeFixtureFile(home, 'Library/Caches/pip/http/wheel', 200 * 1024);
  writeFixtureFile(home, 'Library/Logs/app.log', 40 * 1024);
  writeFixtureFile(home, 'Downloads/Setup.dmg', 90 * 1024);
  writeFixtureFile(home, '.local/share/Trash/files/old-note.txt', 10);
  writeFixtureFile(home, '.local/share/Trash/info/old-note.txt.trashinfo', 30);
  const systemRoot = join(root, 'sys');
  mkdirSync(systemRoot, { recursive: true });
  return { ...fixture, systemRoot };
}

const ticked = (page) => page.locator('[data-item][data-ticked="true"]').evaluateAll((rows) => rows.map((r) => r.dataset.item));
const figure = (page, id) => page.locator(`[data-figure="${id}"] [data-value]`).textContent();
const planned = (page) => page.locator('[data-testid=view-presets][data-screen=plan][data-planning=false]').waitFor({ timeout: 60000 });

function defaultTickIds(plan) {
  return plan.groups.flatMap((g) => g.items).filter((i) => i.defaultSelected && !i.protected && i.risk !== 'risky').map((i) => i.id);
}

for (const locale of ['en-US', 'zh-CN']) {
  describe(`one-click cleanup and history in ${locale}`, () => {
    const suite = serverForSuite(makeOneClickHome);

    it('plans, adjusts ticks, executes with progress and keeps the result through the re-plan', async () => {
      const { server, fixture } = suite;
      // Canned answers switch on the page's test hooks; everything else reaches the server.
      await withPage(server.url, { locale, canned: {} }, async (b) => {
        const { page } = b;
        const shot = (name) => screenshot(page, `oneclick-${name}-${locale}`);
        await page.locator('[data-nav="presets"]').click();
        await page.locator('[data-testid=view-presets][data-screen=start]').waitFor();
        assert.deepEqual(await callsOf(page, 'plan_deep_clean'), []);
        await animationsSettled(page);
        await shot('start-light');
        await page.emulateMedia({ colorScheme: 'dark' });
        await animationsSettled(page);
        await shot('start-dark');
        await page.emulateMedia({ colorScheme: 'light' });

        await page.getByTestId('presets-start').click();
        await planned(page);
        assert.equal((await callsOf(page, 'plan_deep_clean')).length, 1);
        // The plan is rebuilt from the same files, so the ids match the page's plan.
        const native = (await server.invoke('plan_deep_clean')).value;
        const groupIds = await page.getByTestId('preset-group').evaluateAll((els) => els.map((e) => e.dataset.group));
        assert.deepEqual(groupIds, native.groups.map((g) => g.id));
        assert.equal(await figure(page, 'total'), formatBytes(native.totalBytes));
        const defaults = defaultTickIds(native);
        assert.ok(defaults.length >= 2, `a plan with default ticks: ${JSON.stringify(defaults)}`);
        const items = native.groups.flatMap((g) => g.items);
        const defaultSize = items.filter((i) => defaults.includes(i.id)).reduce((s, i) => s + i.sizeBytes, 0);
        assert.equal(await figure(page, 'selected'), formatBytes(defaultSize));
        assert.equal(await figure(page, 'items'), `${defaults.length} / ${items.length}`);

        // Expand the group of the first default tick; untick and tick one of its items.
        const group = native.groups.find((g) => g.items.some((i) => defaults.includes(i.id)));
        const item = group.items.find((i) => defaults.includes(i.id));
        const section = page.locator(`[data-group="${group.id}"]`);
        await section.locator('[role=button]').first().click();
        await section.locator('[data-item]').first().waitFor();
        assert.equal(await section.locator('[data-item]').count(), group.items.length);
        const row = page.locator(`[data-item="${item.id}"]`);
        await row.getByRole('checkbox').click();
        assert.equal(await row.getAttribute('data-ticked'), 'false');
        assert.equal(await figure(page, 'selected'), formatBytes(defaultSize - item.sizeBytes));
        await row.getByRole('checkbox').click();
        assert.equal(await row.getAttribute('data-ticked'), 'true');
        const order = [...defaults.filter((id) => id !== item.id), item.id];

        // A group's Clear and Select Recommended.
        await section.locator('[data-action=clear]').click();
        assert.equal(await section.locator('[data-item][data-ticked="true"]').count(), 0);
        assert.equal(await section.getAttribute('data-expanded'), 'true', 'the chips do not toggle the group');
        await section.locator('[data-action=select-recommended]').click();
        const groupDefaults = group.items.filter((i) => defaults.includes(i.id)).map((i) => i.id);
        assert.deepEqual((await ticked(page)).filter((id) => groupDefaults.includes(id)).sort(), [...groupDefaults].sort());
        // Put the order back the way the check below expects it.
        await section.locator('[data-action=clear]').click();
        for (const id of order.filter((id) => groupDefaults.includes(id))) {
          await page.locator(`[data-item="${id}"]`).getByRole('checkbox').click();
        }
        const tickOrder = [...order.filter((id) => !groupDefaults.includes(id)), ...order.filter((id) => groupDefaults.includes(id))];

        // Keyboard: Enter on the header collapses and expands.
        await section.locator('[role=button]').first().press('Enter');
        assert.equal(await section.getAttribute('data-expanded'), 'false');
        await section.locator('[role=button]').first().press(' ');
        assert.equal(await section.getAttribute('data-expanded'), 'true');

        // An item's details.
        await row.locator('[data-action=meta]').click();
        await page.getByTestId('item-dialog').waitFor();
        assert.equal(await page.locator('[data-testid=item-dialog] [data-row=path] dd').textContent(), item.path);
        await animationsSettled(page);
        await shot('item');
        await page.keyboard.press('Escape');
        await page.getByTestId('item-dialog').waitFor({ state: 'detached' });
        await animationsSettled(page);
        await shot('plan-light');
        await page.emulateMedia({ colorScheme: 'dark' });
        await animationsSettled(page);
        await shot('plan-dark');
        await page.emulateMedia({ colorScheme: 'light' });

        // Leaving and coming back shows the same plan and ticks without planning again.
        const before = await ticked(page);
        await page.locator('[data-nav="overview"]').click();
        await page.getByTestId('view-overview').waitFor();
        await page.locator('[data-nav="presets"]').click();
        await planned(page);
        await section.locator('[role=button]').first().click();
        await section.locator('[data-item]').first().waitFor();
        assert.deepEqual((await ticked(page)).sort(), [...before].sort());
        assert.equal((await callsOf(page, 'plan_deep_clean')).length, 1);

        // Execute: held until the test lets it reach the server, to see the running state.
        await page.evaluate(() => {
          window.__PELLACOR_CANNED__.execute_deep_clean_plan = async (args) => {
            await new Promise((resolve) => (window.__releaseExecute = resolve));
            const token = sessionStorage.getItem('pellacor-tarnel.serve-token');
            const response = await fetch('/api/invoke/execute_deep_clean_plan', {
              method: 'POST',
              headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
              body: JSON.stringify(args),
            });
            const body = await response.json();
            if (!body.ok) throw body.error;
            return body.value;
          };
        });
        const tickedSize = items.filter((i) => tickOrder.includes(i.id)).reduce((s, i) => s + i.sizeBytes, 0);
        assert.equal(await page.getByTestId('presets-execute').textContent(), TEXTS[locale].moveToTrash(formatBytes(tickedSize)));
        await page.getByTestId('presets-execute').click();
        await page.locator('[data-testid=view-presets][data-executing=true]').waitFor();
        assert.deepEqual(await callsOf(page, 'execute_deep_clean_plan'), [{ request: { selectedItemIds: tickOrder } }]);
        assert.equal(await row.getByRole('checkbox').isDisabled(), true);
        assert.equal(await page.getByTestId('presets-rescan').isDisabled(), true);
        await emit(page, 'deep-clean-progress', { jobId: 'j', progress: 0.5, phase: '移动到废纸篓', currentPath: item.path, cleanedBytes: 1, failedCount: 0 });
        await page.locator('[data-testid=presets-status][data-state=progress]', { hasText: '50%' }).waitFor();
        assert.ok((await page.getByTestId('presets-status').textContent()).includes(item.path));
        await shot('executing');
        await page.evaluate(() => window.__releaseExecute());

        // The result stays on the card while the plan is rebuilt and after it.
        const status = page.locator('[data-testid=presets-status][data-state=result]');
        await status.waitFor({ timeout: 60000 });
        await planned(page);
        assert.equal((await callsOf(page, 'plan_deep_clean')).length, 2);
        const history = (await server.invoke('get_clean_history')).value;
        const entry = history.find((e) => e.kind === 'deep-clean');
        assert.ok(entry, 'the one-click execution is in the history');
        assert.equal(await status.textContent(), TEXTS[locale].result(entry.succeededCount, formatBytes(entry.freedBytes)));
        assert.ok(item.path.startsWith(fixture.home), item.path);
        assert.equal(existsSync(item.path), false, `${item.path} moved away`);
        const replanned = (await server.invoke('plan_deep_clean')).value;
        assert.equal(replanned.groups.flatMap((g) => g.items).some((i) => i.id === item.id), false);
        assert.equal(await figure(page, 'items'), `${defaultTickIds(replanned).length} / ${replanned.groups.flatMap((g) => g.items).length}`);
        assert.equal(await page.locator('[data-testid=preset-group][data-expanded=true]').count(), 0, 'a new plan starts collapsed');
        await animationsSettled(page);
        await shot('result');

        // Coming back shows the rebuilt plan from the cache; Scan Again plans anew and clears the result.
        await page.locator('[data-nav="overview"]').click();
        await page.locator('[data-nav="presets"]').click();
        await planned(page);
        assert.equal((await callsOf(page, 'plan_deep_clean')).length, 2);
        await page.getByTestId('presets-rescan').click();
        await planned(page);
        assert.equal((await callsOf(page, 'plan_deep_clean')).length, 3);
        assert.equal(await page.getByTestId('presets-status').count(), 0);
        assert.deepEqual(b.consoleErrors, []);
      });
    });

    it('lists a smart clean and the one-click cleanup, opens a report and exports it', async () => {
      const { server, fixture } = suite;
      // A smart clean of one cache folder through the native commands (written after the
      // one-click cleanup, which took the caches it found).
      writeFixtureFile(fixture.home, 'Library/Caches/LaterApp/data.bin', 400 * 1024);
      const started = (await server.invoke('start_scan', {})).value;
      const scan = await waitUntil(async () => (await server.invoke('get_scan_results', { scanId: started.scanId })).value, 'the scan\'s results');
      const target = scan.categories.flatMap((c) => c.items).find((i) => i.path.includes('LaterApp'));
      assert.ok(target, 'the scan offers LaterApp');
      await server.invoke('clean_items', { request: { itemIds: [target.id], mode: 'trash' } });
      const entries = await waitUntil(async () => {
        const history = (await server.invoke('get_clean_history')).value;
        return history.some((e) => e.kind === 'clean') && history;
      }, 'the clean in the history');
      const clean = entries.find((e) => e.kind === 'clean');
      const oneClick = entries.find((e) => e.kind === 'deep-clean');
      assert.ok(clean && oneClick);

      for (const colorScheme of ['light', 'dark']) {
        await withPage(server.url, { locale, colorScheme, canned: {} }, async (b) => {
          const { page } = b;
          // A route to an id that names no view is not followed.
          await page.evaluate(() => window.__PELLACOR_ROUTE__('not-a-view'));
          await page.getByTestId('view-overview').waitFor();
          await page.evaluate(() => window.__PELLACOR_ROUTE__('history'));
          await page.locator('[data-testid=view-history][data-loading=false]').waitFor();

          const list = page.getByTestId('history-list');
          assert.deepEqual(await list.locator('[data-entry]').evaluateAll((els) => els.map((e) => e.dataset.entry)), entries.map((e) => e.id));
          for (const e of [clean, oneClick]) {
            assert.equal(await list.locator(`[data-entry="${e.id}"]`).getAttribute('data-kind'), e.kind);
          }
          // The newest entry shows first; choose the one-click entry, then the clean.
          await list.locator(`[data-entry="${oneClick.id}"]`).click();
          const report = page.getByTestId('history-report');
          await page.locator(`[data-testid=history-report][data-entry="${oneClick.id}"]`).waitFor();
          assert.ok((await report.getByTestId('report-meta').textContent()).endsWith(TEXTS[locale].kinds['deep-clean']));
          await list.locator(`[data-entry="${clean.id}"]`).click();
          await page.locator(`[data-testid=history-report][data-entry="${clean.id}"]`).waitFor();
          assert.ok((await report.getByTestId('report-meta').textContent()).endsWith(TEXTS[locale].kinds.clean));
          assert.deepEqual(await report.locator('[data-item]').evaluateAll((els) => els.map((e) => e.dataset.item)), clean.items.slice(0, 24).map((i) => i.itemId));
          if (clean.rules.length > 0) assert.equal(await report.getByTestId('report-rules').locator('span').count(), clean.rules.length);
          // Opening reports reads nothing again.
          await settle();
          assert.equal((await callsOf(page, 'get_clean_history')).length, 1, 'read once per mounting');
          await animationsSettled(page);
          await screenshot(page, `history-${colorScheme}-${locale}`);
          if (colorScheme === 'dark') return;

          // Cancelling the path dialog shows nothing; a typed path gets the report.
          await page.getByTestId('history-export').click();
          const dialog = page.getByTestId('browser-dialog');
          await dialog.waitFor();
          // A bare default name is shown in the user's Downloads folder, never the server's own.
          assert.equal(await dialog.locator('input').inputValue(), `${server.home}/Downloads/pellacor-tarnel-clean-report-${clean.id}.txt`);
          await dialog.getByRole('button', { name: locale === 'en-US' ? 'Cancel' : '取消' }).click();
          await dialog.waitFor({ state: 'detached' });
          assert.equal(await page.getByTestId('history-export-success').count(), 0);
          assert.equal(await page.getByTestId('history-export-error').count(), 0);

          const path = join(fixture.root, `report-${locale}.txt`);
          await page.getByTestId('history-export').click();
          await dialog.waitFor();
          await dialog.locator('input').fill(path);
          await page.getByTestId('browser-dialog-ok').click();
          await page.getByTestId('history-export-success').waitFor();
          assert.equal(await page.getByTestId('history-export-success').textContent(), `${TEXTS[locale].exported}${path}`);
          assert.deepEqual(await callsOf(page, 'export_clean_history_report'), [{ entryId: clean.id, outputPath: path }]);
          const written = readFileSync(path, 'utf8');
          assert.ok(written.includes(clean.id), 'the report names its entry');
          assert.ok(written.includes(target.path.split('/').pop()), 'the report lists the cleaned item');
          await screenshot(page, `history-exported-${locale}`);
          assert.deepEqual(b.consoleErrors, []);
        });
      }
    });
  });
}

// States a fixture home cannot produce, with canned plans and verdicts.
describe('one-click cleanup with canned answers', () => {
  const suite = serverForSuite();

  const planItem = (id, extra = {}) => ({
    id,
    label: id,
    path: `/home/u/Library/Caches/${id}`,
    displayPath: `~/Library/Caches/${id}`,
    groupId: 'app-cache',
    kind: 'known-cache',
    sizeBytes: 4096,
    risk: 'safe',
    confidence: 'high',
    evidence: ['内置预设: x'],
    reason: 'Rebuilt on demand.',
    defaultSelected: true,
    requiresConfirmation: false,
    protected: false,
    ruleId: null,
    ruleVersion: null,
    meta: null,
    ...extra,
  });
  const cannedPlan = {
    id: 'plan-1',
    scannedAt: '2026-05-06T08:09:10Z',
    totalBytes: 4 * 4096,
    selectedBytes: 0,
    itemCount: 4,
    selectedCount: 0,
    groups: [
      {
        id: 'app-cache',
        label: 'App caches',
        description: 'Caches',
        totalBytes: 4 * 4096,
        selectedBytes: 0,
        items: [
          planItem('plain', {
            meta: { fileType: 'directory', modifiedAt: null, accessedAt: null, createdAt: null, isHidden: false, isSymlink: false, childCount: 3, sampleChildren: [] },
          }),
          planItem('risky', { risk: 'risky' }),
          planItem('guarded', { protected: true, requiresConfirmation: true }),
          planItem('<img src=x onerror=alert(1)>', { defaultSelected: false, confidence: 'low', risk: 'careful' }),
        ],
      },
    ],
  };

  async function openPresets(canned) {
    const b = await openPage(suite.server.url, { canned: { log_frontend: { value: null }, ...canned } });
    await b.page.locator('[data-nav="presets"]').click();
    await b.page.getByTestId('presets-start').click();
    return b;
  }

  it('never ticks protected or risky items, and an AI review-first verdict unticks', async () => {
    const b = await openPresets({
      plan_deep_clean: { value: cannedPlan },
      get_deep_clean_item_analysis_result: { value: null },
      analyze_deep_clean_item_with_ai: {
        value: { itemId: 'plain', source: 'ai', summary: 'Check first.', recommendation: 'review-first', confidence: 70, reasons: [], warnings: [], privacyNote: '' },
      },
    });
    try {
      const { page } = b;
      await planned(page);
      const section = page.locator('[data-group="app-cache"]');
      await section.locator('[role=button]').first().click();
      assert.deepEqual(await ticked(page), ['plain']);
      await section.locator('[data-action=clear]').click();
      await section.locator('[data-action=select-recommended]').click();
      assert.deepEqual(await ticked(page), ['plain']);
      // A protected item's box and AI button are disabled; clicking its row changes nothing.
      const guarded = page.locator('[data-item="guarded"]');
      assert.equal(await guarded.getByRole('checkbox').isDisabled(), true);
      assert.equal(await guarded.locator('[data-action=ai]').isDisabled(), true);
      await guarded.click({ position: { x: 200, y: 10 } });
      assert.equal(await guarded.getAttribute('data-ticked'), 'false');
      assert.equal(await guarded.locator('[data-chip=protected]').count(), 1);
      assert.equal(await guarded.locator('[data-chip=review]').count(), 1);
      // The hostile label shows as text.
      assert.equal(await page.locator('[data-item="<img src=x onerror=alert(1)>"]').count(), 1);
      assert.equal(await page.locator('img[src=x]').count(), 0);

      await page.locator('[data-item="plain"] [data-action=ai]').click();
      await page.getByTestId('item-verdict').waitFor();
      assert.deepEqual(await callsOf(page, 'analyze_deep_clean_item_with_ai'), [{ request: { planId: 'plan-1', itemId: 'plain' } }]);
      await page.keyboard.press('Escape');
      assert.deepEqual(await ticked(page), []);
      assert.equal(await page.getByTestId('presets-execute').isDisabled(), true);
      assert.deepEqual(b.dialogs, []);
    } finally {
      await b.close();
    }
  });

  it('shows the fixed text when planning fails', async () => {
    const b = await openPresets({ plan_deep_clean: { error: 'disk on fire' } });
    try {
      const { page } = b;
      const status = page.locator('[data-testid=presets-status][data-state=error]');
      await status.waitFor();
      assert.equal(await status.textContent(), 'Failed to generate deep cleanup plan');
    } finally {
      await b.close();
    }
  });
});
