// The overview after files leave the disk, without a reload, in both languages: an
// uninstall, a clean of every item of a category and a one-click run each drop from the
// category tiles what the native side dropped from the stored scan, emptied categories
// included.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { appsListed, writeApp } from '../lib/appFixtures.js';
import { formatBytes, makeFixtureHome, screenshot, writeFixtureFile, writeSparseFile } from '../lib/harness.js';
import { scanFromPage } from '../lib/scanFixtures.js';
import { serverForSuite, withPage } from '../lib/session.js';

const MiB = 1024 ** 2;
const ITEMS = { 'en-US': (n) => `${n} items`, 'zh-CN': (n) => `${n} 项` };

/**
 * System caches (one of them an installed application's, also listed as its app cache),
 * a known app cache, a log folder and a large file the one-click run leaves alone.
 */
function makeRemovalsHome() {
  const fixture = makeFixtureHome();
  const { home, root } = fixture;
  const systemRoot = join(root, 'sys');
  const app = writeApp(systemRoot, 'Beta', 'com.pt.beta', false);
  writeFixtureFile(home, 'Library/Caches/com.pt.beta/cache.bin', 4 * MiB);
  writeFixtureFile(home, 'Library/Application Support/Beta/state.db', 1 * MiB);
  writeFixtureFile(home, 'Library/Caches/com.example.Weather/cache.db', 3 * MiB);
  writeFixtureFile(home, 'Library/Caches/com.example.Notes/blob', 2 * MiB);
  writeFixtureFile(home, 'Library/Application Support/Slack/Cache/data_0', 2 * MiB);
  writeFixtureFile(home, 'Library/Logs/app.log', 1 * MiB);
  writeSparseFile(home, 'Movies/trip.mov', 700 * MiB);
  return { ...fixture, systemRoot, app };
}

const tileIds = (page) => page.locator('[data-testid=view-overview] button[data-category]').evaluateAll((els) => els.map((e) => e.dataset.category));

/**
 * Opens the overview and waits until its tiles are the stored scan's categories, each
 * with the stored size and count; answers the stored scan.
 */
async function overviewShowsStoredScan(page, server, locale) {
  await page.locator('[data-nav="overview"]').click();
  await page.getByTestId('view-overview').waitFor();
  const scan = (await server.invoke('get_scan_results')).value;
  const ids = scan.categories.map((c) => c.id);
  await page
    .waitForFunction(
      (want) => JSON.stringify([...document.querySelectorAll('[data-testid=view-overview] button[data-category]')].map((e) => e.dataset.category)) === want,
      JSON.stringify(ids),
      { timeout: 10000 },
    )
    .catch(() => undefined);
  assert.deepEqual(await tileIds(page), ids);
  for (const category of scan.categories) {
    const tile = await page.locator(`[data-testid=view-overview] button[data-category="${category.id}"]`).textContent();
    assert.ok(tile.includes(formatBytes(category.size)) && tile.includes(ITEMS[locale](category.count)), `${category.id}: ${tile}`);
  }
  return scan;
}

/** Ticks every item of `categoryId` and nothing else. */
async function selectOnly(page, categoryId) {
  for (const block of await page.getByTestId('category-block').all()) {
    const want = (await block.getAttribute('data-category')) === categoryId ? 'true' : 'false';
    const check = block.getByRole('checkbox').first();
    for (let i = 0; i < 3 && (await check.getAttribute('aria-checked')) !== want; i++) await check.click();
    assert.equal(await check.getAttribute('aria-checked'), want);
  }
}

for (const locale of ['en-US', 'zh-CN']) {
  describe(`the overview after files leave the disk in ${locale}`, () => {
    const suite = serverForSuite(makeRemovalsHome);

    it('drops what an uninstall, a whole category clean and a one-click run removed', async () => {
      const { server, fixture } = suite;
      await withPage(server.url, { locale }, async (b) => {
        const { page } = b;
        const shot = (name) => screenshot(page, `removals-${name}-${locale}`);
        await scanFromPage(page);
        const scanned = await overviewShowsStoredScan(page, server, locale);
        const beta = '~/Library/Caches/com.pt.beta';
        const holding = scanned.categories.filter((c) => c.items.some((i) => i.path === beta)).map((c) => c.id);
        assert.deepEqual(holding.sort(), ['app-cache', 'system-cache']);

        // An uninstall moves the application's cache: both categories lose it.
        await page.locator('[data-nav="apps"]').click();
        await page.getByTestId('apps-start').click();
        await appsListed(page);
        await page.locator(`[data-app="${fixture.app}"]`).click();
        await page.getByTestId('apps-uninstall').click();
        await page.locator('[data-testid=uninstall-dialog][data-planning=false]').waitFor({ timeout: 60000 });
        await page.getByTestId('uninstall-execute').click();
        await page.locator('[data-testid=uninstall-dialog][data-result=true][data-executing=false]').waitFor({ timeout: 60000 });
        await page.getByTestId('uninstall-close').click();
        assert.equal(existsSync(join(fixture.home, 'Library/Caches/com.pt.beta')), false);
        const uninstalled = await overviewShowsStoredScan(page, server, locale);
        assert.ok(uninstalled.categories.every((c) => c.items.every((i) => i.path !== beta)), 'the stored scan forgot the moved cache');
        await shot('after-uninstall');

        // Cleaning every item of the app cache category drops its tile.
        await page.locator('[data-testid=view-overview] button[data-category="app-cache"]').click();
        await page.getByTestId('category-back').click();
        await page.getByTestId('view-results').waitFor();
        await selectOnly(page, 'app-cache');
        await page.getByTestId('results-clean').click();
        await page.getByTestId('cleaning-summary').waitFor({ timeout: 60000 });
        await page.getByTestId('cleaning-back').click();
        const cleaned = await overviewShowsStoredScan(page, server, locale);
        assert.ok(!cleaned.categories.some((c) => c.id === 'app-cache'));
        await shot('after-clean');

        // A one-click run with its default ticks empties the system caches.
        await page.locator('[data-nav="presets"]').click();
        await page.getByTestId('presets-start').click();
        await page.locator('[data-testid=view-presets][data-screen=plan][data-planning=false]').waitFor({ timeout: 60000 });
        await page.getByTestId('presets-execute').click();
        await page.locator('[data-testid=presets-status][data-state=result]').waitFor({ timeout: 60000 });
        assert.equal(existsSync(join(fixture.home, 'Library/Caches/com.example.Weather')), false);
        const oneClick = await overviewShowsStoredScan(page, server, locale);
        assert.deepEqual(
          oneClick.categories.map((c) => c.id),
          ['large-files'],
        );
        await shot('after-one-click');
        assert.deepEqual(b.consoleErrors, []);
      });
    });
  });
}
