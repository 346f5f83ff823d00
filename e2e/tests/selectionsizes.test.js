// The results' selection buttons against a real scan whose items nest (presets inside
// listed cache folders, an app cache inside a system cache folder), in both languages:
// each button's size is the footer's after its click, and a fully ticked category
// reads "n / n".
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { formatBytes, makeFixtureHome, screenshot, writeFixtureFile, writeSparseFile } from '../lib/harness.js';
import { scanFromPage } from '../lib/scanFixtures.js';
import { serverForSuite, withPage } from '../lib/session.js';
import { animationsSettled } from '../lib/waits.js';

const MiB = 1024 ** 2;

function makeNestedHome() {
  const fixture = makeFixtureHome();
  const { home } = fixture;
  writeFixtureFile(home, 'Library/Caches/Homebrew/x', 5 * MiB);
  writeFixtureFile(home, 'Library/Caches/pip/http/x', 3 * MiB);
  writeFixtureFile(home, 'Library/Caches/com.apple.e5rt.e5bundlecache/a/x', 2 * MiB);
  writeFixtureFile(home, 'Library/Caches/com.apple.e5rt.e5bundlecache/b/y', 2 * MiB);
  writeFixtureFile(home, 'Library/Caches/com.example.Weather/x', 1 * MiB);
  writeFixtureFile(home, 'Documents/app/node_modules/is-odd/index.js', 200 * 1024);
  writeSparseFile(home, 'Movies/trip.mov', 700 * MiB);
  return fixture;
}

const text = async (locator) => (await locator.textContent()).trim();
/** The size in a button's label: "Select Safe Only (13 MB)", "只选安全类（13 MB）". */
const labelSize = async (locator) => /[(（]([^)）]+)[)）]\s*$/.exec(await text(locator))[1];
const footer = (page) => text(page.getByTestId('footer-size'));

/** Clicks `button` and answers the footer once it changed (the caller makes sure it does). */
async function footerAfter(page, button) {
  const before = await footer(page);
  await button.click();
  await page.waitForFunction((b) => document.querySelector('[data-testid=footer-size]')?.textContent.trim() !== b, before, { timeout: 5000 });
  return footer(page);
}

for (const locale of ['en-US', 'zh-CN']) {
  describe(`selection buttons on nested items in ${locale}`, () => {
    const suite = serverForSuite(makeNestedHome);

    it('promise the size their click selects, and a fully ticked category counts n of n', async () => {
      const { server } = suite;
      await withPage(server.url, { locale }, async (b) => {
        const { page } = b;
        await scanFromPage(page);
        await page.locator('[data-testid=ai-card][data-status=unconfigured]').waitFor();

        // The fixture nests: summing every safe candidate counts some bytes twice.
        const scan = (await server.invoke('get_scan_results')).value;
        const safe = scan.categories.flatMap((c) => c.items.filter((i) => i.removable !== false && (i.safety || c.safety) === 'safe'));
        const safeSum = safe.reduce((sum, i) => sum + i.size, 0);

        const selectSafe = page.getByTestId('ai-select-safe');
        const promisedSafe = await labelSize(selectSafe);
        assert.notEqual(promisedSafe, formatBytes(safeSum), 'nested items are counted once');
        // "Low-risk frees {safe}; after review up to {all}": what the two buttons select.
        const suggestion = await text(page.getByTestId('ai-main'));
        assert.ok(suggestion.includes(promisedSafe), suggestion);
        // Start from another selection, so each click changes the footer.
        for (const check of await page.locator('[data-testid=category-block] [role=checkbox]').all()) {
          if ((await check.getAttribute('aria-checked')) !== 'false') await check.click();
        }
        assert.equal(await footer(page), '0 B');
        assert.equal(await footerAfter(page, selectSafe), promisedSafe);

        const restore = page.getByTestId('ai-apply');
        const promisedDefaults = await labelSize(restore);
        await page.locator('[data-category="system-cache"] [role=checkbox]').first().click();
        assert.notEqual(await footer(page), promisedDefaults);
        assert.equal(await footerAfter(page, restore), promisedDefaults);

        // Its review items ask first.
        const before = await footer(page);
        await page.getByTestId('ai-select-all').click();
        await page.getByTestId('browser-dialog-ok').click();
        await page.waitForFunction((b) => document.querySelector('[data-testid=footer-size]')?.textContent.trim() !== b, before, { timeout: 5000 });
        const all = await footer(page);
        assert.ok(suggestion.endsWith(`${all}。`) || suggestion.endsWith(`${all}.`), `${suggestion} / ${all}`);

        // Every block whose whole list is ticked reads "n / n", its size "x / x".

        for (const block of await page.getByTestId('category-block').all()) {
          const check = block.getByRole('checkbox').first();
          if ((await check.getAttribute('aria-checked')) !== 'true') await check.click();
          const [, selected, total] = /^(\S+) \/ (\S+)/.exec(await text(block.getByTestId('block-count')));
          assert.equal(selected, total, `${await block.getAttribute('data-category')}: ${await text(block.getByTestId('block-count'))}`);
          const [selectedSize, totalSize] = (await text(block.getByTestId('block-size'))).split(' / ');
          assert.equal(selectedSize, totalSize);
        }
        const systemCache = scan.categories.find((c) => c.id === 'system-cache');
        assert.ok(
          !(await text(page.locator('[data-category="system-cache"] [data-testid=block-count]'))).startsWith(`${systemCache.items.length} /`),
          'the system cache list holds nested items',
        );
        await animationsSettled(page);
        await screenshot(page, `selection-sizes-${locale}`);
        assert.deepEqual(b.consoleErrors, []);
      });
    });
  });
}
