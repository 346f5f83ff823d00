// Where the focus goes when a view replaces another, against the real native side on a
// fixture home, in both languages: a scan finishing, a category opened and left, the
// export dialog's OK, the cleaning summary, "Back to Overview", the apps list loading
// and an uninstall's dialog closing. On the way, the type column and the recent count
// of a category's rows.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { writeApp } from '../lib/appFixtures.js';
import { backdate, makeFixtureHome, screenshot, writeFixtureFile, writeSparseFile } from '../lib/harness.js';
import { scanFromPage } from '../lib/scanFixtures.js';
import { serverForSuite, withPage } from '../lib/session.js';

const MiB = 1024 ** 2;

/** Caches, a disc image changed today and a film from two months ago (both sparse), two apps. */
function makeHome() {
  const fixture = makeFixtureHome();
  const { home } = fixture;
  writeFixtureFile(home, 'Library/Caches/com.example.Weather/cache.db', 2 * MiB);
  const iso = writeSparseFile(home, 'Downloads/installer.iso', 700 * MiB);
  backdate(writeSparseFile(home, 'Movies/holiday.mov', 600 * MiB), 60);
  const systemRoot = join(fixture.root, 'sys');
  const alpha = writeApp(systemRoot, 'Alpha', 'com.pt.alpha');
  const beta = writeApp(systemRoot, 'Beta', 'com.pt.beta');
  writeFixtureFile(home, 'Library/Caches/com.pt.beta/cache.bin', 300 * 1024);
  return { ...fixture, systemRoot, iso, alpha, beta };
}

const TEXT = {
  'en-US': { file: 'File', recent: 'Last 7 days · 1' },
  'zh-CN': { file: '文件', recent: '最近 7 天 · 1' },
};

/** What has the focus: its test id, whether it is a view's title, and its text. */
const focused = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    return {
      onBody: el === null || el === document.body,
      testId: el?.closest('[data-testid]')?.dataset.testid ?? null,
      ownTestId: el?.dataset?.testid ?? null,
      title: el?.hasAttribute('data-view-title') ?? false,
      text: el?.textContent ?? '',
    };
  });

/** Waits until the focus is on a view title inside `testId` (a heading lands after the view's effects). */
const focusLandsOn = (page, selector) =>
  page.waitForFunction((s) => document.activeElement?.matches(s) === true, selector, { timeout: 10000 });

for (const locale of ['en-US', 'zh-CN']) {
  describe(`focus after view changes in ${locale}`, () => {
    const suite = serverForSuite(makeHome);

    it('lands on the new view, on the opener once usable, and never on another app’s Uninstall', async () => {
      const { server, fixture } = suite;
      await withPage(server.url, { locale }, async ({ page }) => {
        const shot = (name) => screenshot(page, `focus-${name}-${locale}`);
        // A page just opened keeps the focus where the browser put it.
        assert.equal((await focused(page)).onBody, true);

        // The scan finishes: the results' title, not the page body.
        await scanFromPage(page);
        await focusLandsOn(page, '[data-testid=view-results] [data-view-title]');
        await shot('results');

        // A category opened from the results: its heading; its rows say what each item is.
        await page.locator('[data-category="large-files"] [role=button]').first().click();
        await page.locator('[data-category="large-files"] [data-testid=view-all]').click();
        await page.getByTestId('view-category').waitFor();
        await focusLandsOn(page, '[data-testid=view-category] [data-view-title]');
        const isoRow = page.locator(`[data-testid=view-category] [data-item="large-files:${fixture.iso}"]`);
        assert.equal(await isoRow.locator('[data-type]').textContent(), TEXT[locale].file);
        assert.equal(await isoRow.locator('svg.lucide-folder').count(), 0);
        assert.equal(await isoRow.locator('svg.lucide-file-text').count(), 1);
        assert.equal(await page.getByTestId('category-recent').textContent(), TEXT[locale].recent);
        await shot('category-iso');

        // Back to the results: their title again.
        await page.getByTestId('category-back').click();
        await focusLandsOn(page, '[data-testid=view-results] [data-view-title]');

        // Export: the button is disabled while the dialog and the export run, then takes the focus back.
        await page.getByTestId('results-export').click();
        const dialog = page.getByTestId('browser-dialog');
        await dialog.locator('input').fill(join(fixture.root, `export-${locale}.json`));
        await page.keyboard.press('Enter');
        await page.locator('[data-testid=export-status][data-kind=success]').waitFor();
        await focusLandsOn(page, '[data-testid=results-export]');
        await shot('export-done');

        // The clean: its progress, then the summary's title; "Back to Overview": the greeting.
        await page.getByTestId('results-clean').click();
        await page.getByTestId('cleaning-summary').waitFor({ timeout: 60000 });
        await focusLandsOn(page, '[data-testid=cleaning-summary-title]');
        await shot('clean-summary');
        await page.getByTestId('cleaning-back').click();
        await page.getByTestId('view-overview').waitFor();
        await focusLandsOn(page, '[data-testid=greeting]');
        await shot('overview-after-clean');

        // The apps list finishing loading: its title; a refresh ends on its button or the title.
        await page.locator('[data-nav="apps"]').click();
        await page.getByTestId('apps-start').click();
        await page.locator('[data-testid=view-apps][data-screen=list][data-loading=false]').waitFor({ timeout: 60000 });
        await focusLandsOn(page, '[data-testid=view-apps] [data-view-title]');
        await shot('apps-list');
        await page.getByTestId('apps-refresh').click();
        await page.locator('[data-testid=view-apps][data-screen=list][data-loading=false]').waitFor({ timeout: 60000 });
        await page.waitForFunction(() => document.activeElement !== document.body);
        const afterRefresh = await focused(page);
        assert.ok(afterRefresh.ownTestId === 'apps-refresh' || afterRefresh.title, JSON.stringify(afterRefresh));

        // An uninstall: closing its dialog shows the app now in view, not its Uninstall button.
        await page.locator(`[data-app="${fixture.beta}"]`).click();
        await page.getByTestId('apps-uninstall').click();
        await page.locator('[data-testid=uninstall-dialog][data-planning=false]').waitFor({ timeout: 60000 });
        await page.getByTestId('uninstall-execute').click();
        await page.locator('[data-testid=uninstall-dialog][data-result=true][data-executing=false]').waitFor({ timeout: 60000 });
        await page.getByTestId('uninstall-close').click();
        await page.getByTestId('uninstall-dialog').waitFor({ state: 'detached' });
        await focusLandsOn(page, '[data-testid=apps-detail-title]');
        const afterUninstall = await focused(page);
        assert.notEqual(afterUninstall.ownTestId, 'apps-uninstall');
        assert.equal(afterUninstall.text, 'Alpha');
        // One Enter there starts nothing.
        await page.keyboard.press('Enter');
        assert.equal(await page.getByTestId('uninstall-dialog').count(), 0);
        await shot('after-uninstall');
      });
    });
  });
}
