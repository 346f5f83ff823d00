// The main road end to end against the real native side: permissions, a full scan
// of a fixture home, the results, a category, an item's details, selecting, exporting,
// cleaning into the fixture's Trash, and the history entry — in both languages.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { backdate, formatBytes, makeFixtureHome, screenshot, writeFixtureFile, writeSparseFile } from '../lib/harness.js';
import { callsOf, recordServerEvents } from '../lib/scanFixtures.js';
import { serverForSuite, withPage } from '../lib/session.js';
import { animationsSettled } from '../lib/waits.js';

const MiB = 1024 ** 2;

/** A home with caches, an app cache, a large file, a developer folder, a leftover and a mail attachment. */
function makeScanHome() {
  const fixture = makeFixtureHome();
  const { home } = fixture;
  // Large files are measured by length, so a sparse file costs no disk space.
  writeFixtureFile(home, 'Library/Caches/com.example.Weather/cache.db', 3 * MiB);
  writeFixtureFile(home, 'Library/Caches/com.example.Notes/blob', 2 * MiB);
  writeFixtureFile(home, 'Library/Application Support/Slack/Cache/data_0', 2 * MiB);
  backdate(writeSparseFile(home, 'Movies/holiday.mov', 600 * MiB), 60);
  writeFixtureFile(home, 'Documents/site/node_modules/left-pad/index.js', 300 * 1024);
  backdate(writeSparseFile(home, 'Library/Application Support/OldTool/data.bin', 25 * MiB), 90);
  backdate(writeSparseFile(home, 'Library/Mail Downloads/invoice.pdf', MiB), 40);
  return fixture;
}

const TEXTS = {
  'en-US': { done: 'Cleanup Complete', exported: 'Exported to ', resultsTitle: 'Scan Complete' },
  'zh-CN': { done: '清理完成', exported: '已导出到 ', resultsTitle: '扫描完成' },
};

const SIX = ['system-cache', 'app-cache', 'large-files', 'dev-data', 'app-leftover', 'mail'];

for (const locale of ['en-US', 'zh-CN']) {
  describe(`full scan to clean in ${locale}`, () => {
    const suite = serverForSuite(makeScanHome);

    it('scans, reviews, exports, cleans into the Trash and records the history', async () => {
      const { server, fixture } = suite;
      await withPage(server.url, { locale }, async (b) => {
        const { page } = b;
        const shot = (name) => screenshot(page, `flow-${name}-${locale}`);

        // Start: the permission check, then the scan with an empty options object.
        await page.locator('[data-nav="scan"]').click();
        await page.locator('[data-testid=view-scanning][data-status=setup]').waitFor();
        await shot('scan-setup');
        await page.getByTestId('scan-start').click();
        await page.locator('[data-testid=view-scanning][data-status=scanning]').waitFor();
        // The eased figure has left 0 (the results replace this view 500 ms after the scan ends).
        await page.waitForFunction(() => document.querySelector('[data-testid=scan-percent]')?.textContent !== '0%');
        await shot('scan-running');
        assert.deepEqual(await callsOf(page, 'check_permissions'), [{}]);
        assert.deepEqual(await callsOf(page, 'start_scan'), [{}]);

        // Results: the six categories and their totals as the native side stored them.
        await page.getByTestId('view-results').waitFor({ timeout: 60000 });
        const progressLogged = await page.evaluate(() =>
          window.__PELLACOR_CALLS__.some((c) => c.cmd === 'log_frontend' && c.args.request.message === 'Full scan progress'),
        );
        assert.equal(progressLogged, true, 'the page followed scan-progress events');
        assert.equal(await page.locator('[data-testid=view-results] h1').textContent(), TEXTS[locale].resultsTitle);
        const snapshot = await server.invoke('get_app_snapshot');
        const stored = await server.invoke('get_scan_results', { scanId: snapshot.value.lastScan.scanId });
        const categories = stored.value.categories;
        assert.deepEqual([...categories.map((c) => c.id)].sort(), [...SIX].sort());
        assert.deepEqual(await page.locator('[data-testid=category-block]').evaluateAll((els) => els.map((e) => e.dataset.category)), categories.map((c) => c.id));
        for (const category of categories) {
          const selectable = category.items.filter((i) => i.removable !== false).reduce((s, i) => s + i.size, 0);
          const shown = await page.locator(`[data-category="${category.id}"] [data-testid=block-size]`).textContent();
          assert.ok(shown.endsWith(`/ ${formatBytes(selectable)}`), `${category.id}: ${shown}`);
        }
        const total = categories.flatMap((c) => c.items).filter((i) => i.removable !== false).reduce((s, i) => s + i.size, 0);
        assert.equal(await page.locator('[data-testid=figure-cleanable] [data-value]').textContent(), formatBytes(total));
        await animationsSettled(page);
        await shot('results');

        // A category in full, then an item's details.
        await page.locator('[data-category="system-cache"] [role=button]').first().click();
        await page.locator('[data-category="system-cache"] [data-testid=view-all]').click();
        await page.getByTestId('view-category').waitFor();
        assert.equal(await page.locator('[data-testid=view-category] [data-item]').count(), categories.find((c) => c.id === 'system-cache').items.length);
        await shot('category');
        await page.getByTestId('category-back').click();
        await page.getByTestId('view-results').waitFor();
        const cacheItem = categories.find((c) => c.id === 'system-cache').items[0];
        await page.locator('[data-category="system-cache"] [role=button]').first().click();
        await page.locator(`[data-item="${cacheItem.id}"] [data-action=meta]`).click();
        await page.getByTestId('item-dialog').waitFor();
        assert.equal(await page.locator('[data-row=path] dd').textContent(), cacheItem.path);
        await animationsSettled(page);
        await shot('item-details');
        await page.keyboard.press('Escape');
        await page.getByTestId('item-dialog').waitFor({ state: 'detached' });

        // Select the large file and the developer folder on top of the defaults.
        const large = categories.find((c) => c.id === 'large-files').items[0];
        const dev = categories.find((c) => c.id === 'dev-data').items[0];
        for (const [categoryId, item] of [['large-files', large], ['dev-data', dev]]) {
          await page.locator(`[data-category="${categoryId}"] [role=button]`).first().click();
          const row = page.locator(`[data-item="${item.id}"]`);
          if ((await row.getAttribute('data-selected')) !== 'true') await row.getByRole('checkbox').click();
          assert.equal(await row.getAttribute('data-selected'), 'true');
        }

        // Export to a chosen path.
        const exportPath = join(fixture.root, `scan-export-${locale}.json`);
        await page.getByTestId('results-export').click();
        const dialog = page.getByTestId('browser-dialog');
        await dialog.waitFor();
        await dialog.locator('input').fill(exportPath);
        await page.getByTestId('browser-dialog-ok').click();
        await page.locator('[data-testid=export-status][data-kind=success]').waitFor();
        assert.equal(await page.getByTestId('export-status').textContent(), `${TEXTS[locale].exported}${exportPath}`);
        assert.equal(JSON.parse(readFileSync(exportPath, 'utf8')).scanId, stored.value.scanId);

        // Clean: one request, per-item progress, the summary.
        const events = recordServerEvents(server);
        await events.ready;
        await page.getByTestId('results-clean').click();
        await page.getByTestId('view-cleaning').waitFor();
        await page.getByTestId('cleaning-summary').waitFor({ timeout: 60000 });
        events.stop();
        const cleanCalls = await callsOf(page, 'clean_items');
        assert.equal(cleanCalls.length, 1);
        const cleanedIds = cleanCalls[0].request.itemIds;
        assert.equal(cleanCalls[0].request.mode, 'trash');
        assert.ok(cleanedIds.includes(large.id) && cleanedIds.includes(dev.id));
        const cleanedItems = categories.flatMap((c) => c.items).filter((i) => cleanedIds.includes(i.id));
        // One progress event per item with its path, then the final one; the page shows the last.
        const progress = events.of('clean-progress');
        assert.deepEqual(progress.slice(0, -1).map((e) => e.currentPath).sort(), cleanedItems.map((i) => i.path).sort());
        const final = progress.at(-1);
        assert.equal(final.failedCount, 0);
        assert.equal(await page.getByTestId('summary-freed').textContent(), formatBytes(final.cleanedBytes));
        assert.equal(await page.getByTestId('cleaning-summary-title').textContent(), TEXTS[locale].done);
        await animationsSettled(page);
        await shot('clean-summary');

        // The items are in the fixture's Trash and gone from their places; the history has the clean.
        const trashFiles = readdirSync(join(fixture.home, '.local/share/Trash/files'));
        for (const item of cleanedItems) {
          const absolute = item.id.slice(item.id.indexOf(':') + 1);
          assert.equal(existsSync(absolute), false, `${absolute} left its place`);
          assert.ok(trashFiles.some((name) => name.startsWith(item.name)), `${item.name} in the Trash: ${trashFiles}`);
        }
        const history = await server.invoke('get_clean_history');
        assert.equal(history.ok, true);
        const entry = history.value[0];
        assert.equal(entry.kind, 'clean');
        assert.deepEqual([...entry.items.map((i) => i.itemId)].sort(), [...cleanedIds].sort());

        // Back home; the cleaned items have left the results, and the large file's category,
        // which the clean emptied, with them, as the native side dropped it.
        await page.getByTestId('cleaning-back').click();
        await page.getByTestId('view-overview').waitFor();
        await page.getByRole('button', { name: locale === 'en-US' ? 'Back' : '返回' }).click();
        await page.getByTestId('view-results').waitFor();
        const afterClean = (await server.invoke('get_scan_results')).value;
        assert.ok(!afterClean.categories.some((c) => c.id === 'large-files'));
        await page.locator('[data-category="large-files"]').waitFor({ state: 'detached' });
        assert.equal(await page.locator(`[data-item="${large.id}"]`).count(), 0);
        assert.deepEqual(b.consoleErrors, []);
      });
    });
  });
}
