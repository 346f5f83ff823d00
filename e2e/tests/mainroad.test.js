// The main road as a user meets it: what a clean removed stays gone after a reload, a
// clean in which nothing succeeded says so, an empty scan is still a scan, focus comes
// back after a dialog, the category footer shows what its button cleans, a scan that
// runs while the page reloads is followed, and home keeps two columns at 1024 × 720.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { cannedSnapshot } from '../lib/fixtures.js';
import { makeFixtureHome, screenshot, writeFixtureFile } from '../lib/harness.js';
import { callsOf, emit, granted, lastScanOf, noAiPrefs, richScan, SCAN_ID, scanFromPage } from '../lib/scanFixtures.js';
import { openPage, serverForSuite, withPage } from '../lib/session.js';
import { animationsSettled } from '../lib/waits.js';

const MiB = 1024 ** 2;

const TEXTS = {
  'en-US': { failed: 'Cleanup Failed', nothing: 'This scan found nothing to clean.', notScanned: 'Not scanned' },
  'zh-CN': { failed: '清理失败', nothing: '这次扫描没有发现可清理的项目。', notScanned: '未扫描' },
};

/** Two application caches. */
function makeTwoCachesHome() {
  const fixture = makeFixtureHome();
  writeFixtureFile(fixture.home, 'Library/Caches/com.example.Weather/cache.db', 3 * MiB);
  writeFixtureFile(fixture.home, 'Library/Caches/com.example.Notes/blob', 2 * MiB);
  return fixture;
}

const itemIdsOf = (result) => result.categories.flatMap((c) => c.items.map((i) => i.id));

for (const locale of ['en-US', 'zh-CN']) {
  describe(`main road against the native side in ${locale}`, () => {
    const suite = serverForSuite(makeTwoCachesHome);

    it('keeps cleaned items gone after a reload and says when nothing was cleaned', async () => {
      const { server, fixture } = suite;
      await withPage(server.url, { locale }, async (b) => {
        const { page } = b;
        await scanFromPage(page);

        // Escape returns the focus to the button that opened the dialog.
        await page.locator('[data-category="system-cache"] [role=button]').first().click();
        const meta = page.locator('[data-category="system-cache"] [data-action=meta]').first();
        await meta.focus();
        await page.keyboard.press('Enter');
        await page.getByTestId('item-dialog').waitFor();
        await page.keyboard.press('Escape');
        await page.getByTestId('item-dialog').waitFor({ state: 'detached' });
        // The dialog hands the focus back on the next task after it closes, so wait for it.
        await page
          .waitForFunction(() => document.activeElement?.dataset?.action === 'meta', null, { timeout: 5000 })
          .catch(() => undefined);
        assert.equal(await page.evaluate(() => document.activeElement?.dataset?.action ?? document.activeElement?.tagName), 'meta');

        const before = (await server.invoke('get_scan_results')).value;
        await page.getByTestId('results-clean').click();
        await page.getByTestId('cleaning-summary').waitFor({ timeout: 60000 });
        const cleaned = (await callsOf(page, 'clean_items'))[0].request.itemIds;
        assert.ok(cleaned.length > 0);

        // A reload asks the native side again: the cleaned items are not offered.
        await page.reload();
        await page.getByTestId('view-overview').waitFor();
        const afterReload = (await server.invoke('get_scan_results')).value;
        for (const id of cleaned) assert.ok(!itemIdsOf(afterReload).includes(id), `${id} came back`);
        assert.ok(itemIdsOf(before).length > itemIdsOf(afterReload).length);
        for (const id of cleaned) assert.equal(await page.locator(`[data-item="${id}"]`).count(), 0);

        // A second scan, whose items vanish before the clean: every item fails.
        writeFixtureFile(fixture.home, 'Library/Caches/com.example.Again/cache.db', 3 * MiB);
        await scanFromPage(page);
        rmSync(join(fixture.home, 'Library/Caches/com.example.Again'), { recursive: true, force: true });
        await page.getByTestId('results-clean').click();
        await page.getByTestId('cleaning-summary').waitFor({ timeout: 60000 });
        const title = page.getByTestId('cleaning-summary-title');
        assert.equal(await title.getAttribute('data-outcome'), 'failed');
        assert.equal(await title.textContent(), TEXTS[locale].failed);
        await animationsSettled(page);
        await screenshot(page, `mainroad-clean-failed-${locale}`);
        assert.deepEqual(b.consoleErrors, []);
      });
    });
  });

  describe(`an empty scan and the minimum window in ${locale}`, () => {
    const suite = serverForSuite();

    for (const colorScheme of ['light', 'dark']) {
      it(`treats a scan that found nothing as a scan, in two columns at 1024 × 720 (${colorScheme})`, async () => {
        const { server } = suite;
        await withPage(server.url, { locale, colorScheme, viewport: { width: 1024, height: 720 } }, async (b) => {
          const { page } = b;
          await scanFromPage(page);
          assert.equal(await page.getByTestId('results-nothing-found').textContent(), TEXTS[locale].nothing);
          await page.locator('[data-nav="overview"]').click();
          await page.getByTestId('view-overview').waitFor();
          assert.equal(await page.getByTestId('empty-categories').count(), 1);
          assert.notEqual((await page.getByTestId('empty-categories').textContent()).trim(), '');
          assert.ok(!(await page.getByTestId('last-scan').textContent()).includes(TEXTS[locale].notScanned));
          assert.ok(!(await page.getByTestId('scan-summary').textContent()).includes(TEXTS[locale].notScanned));

          const columns = await page.evaluate(() =>
            ['.overview-command', '.overview-grid-2', '.overview-tiles'].map(
              (selector) => getComputedStyle(document.querySelector(selector)).gridTemplateColumns.split(' ').length,
            ),
          );
          assert.deepEqual(columns, [2, 2, 2]);
          await animationsSettled(page);
          await screenshot(page, `mainroad-home-1024-${colorScheme}-${locale}`);
        });
      });
    }
  });
}

describe('canned states of the main road', () => {
  const suite = serverForSuite();

  const progress = (p) => ({ scanId: SCAN_ID, phase: 'app-cache', progress: p, filesScanned: 200, bytesFound: 4096, currentPath: '~/Library/Caches/x' });

  it('follows a scan that was running when the page loaded, without starting another', async () => {
    const { server } = suite;
    const scan = richScan();
    const b = await openPage(server.url, {
      canned: {
        log_frontend: { value: null },
        get_app_snapshot: { value: cannedSnapshot() },
        check_permissions: { value: granted },
        start_scan: { hold: true },
        get_prefs: { value: noAiPrefs },
      },
    });
    try {
      const { page } = b;
      await emit(page, 'scan-progress', progress(0.4));
      await page.getByTestId('scan-running').waitFor();
      assert.ok((await page.getByTestId('scan-running').textContent()).includes('40'));
      await page.getByTestId('scan-running').click();
      await page.locator('[data-testid=view-scanning][data-status=scanning]').waitFor();
      await emit(page, 'scan-progress', progress(0.8));
      await emit(page, 'scan-finished', scan.result);
      await page.getByTestId('view-results').waitFor();
      assert.deepEqual(await callsOf(page, 'start_scan'), []);
      assert.equal(await page.getByTestId('scan-running').count(), 0);
    } finally {
      await b.close();
    }
  });

  it('shows in the category footer what Clean Selected cleans', async () => {
    const { server } = suite;
    const scan = richScan();
    const b = await openPage(server.url, {
      canned: {
        log_frontend: { value: null },
        get_app_snapshot: { value: cannedSnapshot({ lastScan: lastScanOf(scan.result) }) },
        get_scan_results: { value: scan.result },
        get_prefs: { value: noAiPrefs },
        clean_items: { hold: true },
      },
    });
    try {
      const { page } = b;
      await page.locator('[data-category="system-cache"]').first().click();
      await page.getByTestId('view-category').waitFor();
      const footer = await page.getByTestId('category-footer-count').textContent();
      await page.getByTestId('category-clean').click();
      await page.getByTestId('view-cleaning').waitFor();
      await page.waitForFunction(() => window.__PELLACOR_CALLS__.some((c) => c.cmd === 'clean_items'));
      const sent = (await callsOf(page, 'clean_items'))[0].request.itemIds;
      assert.ok(footer.includes(String(sent.length)), `${footer} vs ${sent.length} items cleaned`);
    } finally {
      await b.close();
    }
  });
});
