// An installed application's cache folder is listed both as a system cache and as the
// application's cache, both ticked by default. In both languages the default clean
// counts and sends the folder once and ends complete: no failure, the freed figure is
// the footer's, and the history entry has nothing failed.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { writeApp } from '../lib/appFixtures.js';
import { formatBytes, makeFixtureHome, screenshot, writeFixtureFile } from '../lib/harness.js';
import { callsOf, scanFromPage } from '../lib/scanFixtures.js';
import { serverForSuite, withPage } from '../lib/session.js';
import { waitUntil } from '../lib/waits.js';

const MiB = 1024 ** 2;
const FOLDER = 'Library/Caches/com.notely.mac';
const DONE = { 'en-US': 'Cleanup Complete', 'zh-CN': '清理完成' };

function makeDuplicateHome() {
  const fixture = makeFixtureHome();
  const systemRoot = join(fixture.root, 'sys');
  writeApp(systemRoot, 'Notely', 'com.notely.mac', false);
  writeFixtureFile(fixture.home, `${FOLDER}/Cache.db`, 6 * MiB);
  writeFixtureFile(fixture.home, `${FOLDER}/data/blob`, 2 * MiB);
  writeFixtureFile(fixture.home, 'Library/Caches/com.example.Weather/cache.db', 3 * MiB);
  return { ...fixture, systemRoot };
}

/** The items a clean of `items` acts on: each path once, nothing inside another. */
function distinctTops(items) {
  const kept = [];
  for (const item of [...items].sort((a, b) => a.path.length - b.path.length)) {
    if (!kept.some((k) => item.path === k.path || item.path.startsWith(`${k.path}/`))) kept.push(item);
  }
  return kept;
}

/** The history's clean entries, once the job has written one. */
const cleanEntries = (server) =>
  waitUntil(async () => {
    const entries = (await server.invoke('get_clean_history')).value ?? [];
    const cleans = entries.filter((e) => e.kind === 'clean');
    return cleans.length > 0 && cleans;
  }, 'a clean in the history', 30000);

for (const locale of ['en-US', 'zh-CN']) {
  describe(`a folder listed in two categories in ${locale}`, () => {
    const suite = serverForSuite(makeDuplicateHome);

    it('is cleaned once by the default clean, which ends complete with the footer freed', async () => {
      const { server, fixture } = suite;
      await withPage(server.url, { locale }, async (b) => {
        const { page } = b;
        await scanFromPage(page);

        // The scan lists the folder in both categories, both copies ticked.
        const scan = (await server.invoke('get_scan_results')).value;
        const copies = scan.categories.flatMap((c) => c.items.filter((i) => i.path === `~/${FOLDER}`).map((i) => ({ category: c.id, item: i })));
        assert.deepEqual(copies.map((c) => c.category).sort(), ['app-cache', 'system-cache']);
        assert.ok(copies.every((c) => c.item.selected === true));
        for (const { category, item } of copies) {
          const row = page.locator(`[data-category="${category}"] [data-item="${item.id}"]`);
          if ((await row.count()) === 0) await page.locator(`[data-category="${category}"] [role=button]`).first().click();
          assert.equal(await row.getAttribute('data-selected'), 'true', `${category} lists the folder, ticked`);
        }

        // The footer and the clean button count the folder once.
        const defaults = scan.categories.flatMap((c) => c.items.filter((i) => i.selected && i.removable !== false));
        const tops = distinctTops(defaults);
        const footer = (await page.getByTestId('footer-size').textContent()).trim();
        assert.equal(footer, formatBytes(tops.reduce((s, i) => s + i.size, 0)));
        assert.ok((await page.getByTestId('results-clean').textContent()).includes(footer));

        await page.getByTestId('results-clean').click();
        await page.getByTestId('cleaning-summary').waitFor({ timeout: 60000 });

        // One id per path in the request.
        const [call] = await callsOf(page, 'clean_items');
        const sentPaths = call.request.itemIds.map((id) => defaults.find((i) => i.id === id).path);
        assert.deepEqual([...sentPaths].sort(), tops.map((i) => i.path).sort());

        const title = page.getByTestId('cleaning-summary-title');
        assert.equal(await title.getAttribute('data-outcome'), 'done');
        assert.equal((await title.textContent()).trim(), DONE[locale]);
        assert.equal((await page.getByTestId('summary-freed').textContent()).trim(), footer);
        assert.equal((await page.getByTestId('summary-target').textContent()).trim(), footer);
        assert.equal(existsSync(join(fixture.home, FOLDER)), false);

        const [entry] = await cleanEntries(server);
        assert.ok(entry, 'the clean is in the history');
        assert.equal(entry.failedCount, 0);
        assert.deepEqual(entry.failures, []);
        assert.equal(entry.itemCount, tops.length);
        assert.equal(entry.succeededCount, tops.length);
        assert.equal(formatBytes(entry.freedBytes), footer);
        await screenshot(page, `duplicate-paths-${locale}`);
        assert.deepEqual(b.consoleErrors, []);
      });
    });
  });
}
