// axe-core over the main views in light and dark: no serious or critical violation.
// Scan results are canned; the one-click plan, apps, optimisation and history come
// from the server on a fixture home.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { seriousViolations } from '../lib/axe.js';
import { cannedSnapshot } from '../lib/fixtures.js';
import { makeFixtureHome, openBrowser, startServer, writeFixtureFile } from '../lib/harness.js';
import { lastScanOf, noAiPrefs, richScan } from '../lib/scanFixtures.js';

function makeHome() {
  const fixture = makeFixtureHome();
  writeFixtureFile(fixture.home, 'Library/Caches/SomeApp/blob.bin', 600 * 1024);
  writeFixtureFile(fixture.home, 'Library/Logs/app.log', 40 * 1024);
  const systemRoot = join(fixture.root, 'sys');
  const app = join(systemRoot, 'Applications', 'Alpha.app', 'Contents');
  mkdirSync(join(app, 'MacOS'), { recursive: true });
  writeFileSync(join(app, 'MacOS', 'bin'), Buffer.alloc(50 * 1024, 1));
  writeFileSync(
    join(app, 'Info.plist'),
    '<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.pt.alpha</string><key>CFBundleName</key><string>Alpha</string></dict></plist>',
  );
  return { ...fixture, systemRoot };
}

// Each sidebar view: its start button where it has one, and what shows it is ready.
const SIDEBAR_VIEWS = [
  { nav: 'scan', ready: '[data-testid=view-scanning][data-status=setup]' },
  { nav: 'presets', start: 'presets-start', ready: '[data-testid=view-presets][data-screen=plan][data-planning=false]' },
  { nav: 'apps', start: 'apps-start', ready: '[data-testid=view-apps][data-screen=list][data-loading=false]' },
  { nav: 'optimization', start: 'optimization-start', ready: '[data-testid=view-optimization][data-screen=main][data-loading=false]' },
];
const SETTINGS_TABS = ['smart', 'ai', 'exclusions', 'privacy', 'logs'];

let server;
before(async () => {
  server = await startServer(makeHome());
});
after(async () => {
  await server?.stop();
});

for (const theme of ['light', 'dark']) {
  describe(`accessibility in ${theme}`, () => {
    it('finds no serious or critical violation in the main views', async () => {
      const scan = richScan();
      const b = await openBrowser({
        colorScheme: theme,
        canned: {
          log_frontend: { value: null },
          get_app_snapshot: { value: cannedSnapshot({ lastScan: lastScanOf(scan.result) }) },
          get_scan_results: { value: scan.result },
          get_prefs: { value: noAiPrefs },
        },
      });
      const found = [];
      const check = async (view) => {
        for (const line of await seriousViolations(b.page)) found.push(`${view}: ${line}`);
      };
      try {
        const { page } = b;
        const nav = (entry) => page.locator(`[data-nav="${entry}"]`).click();
        await page.goto(server.url);
        await page.locator('[data-testid=view-overview] [data-category="system-cache"]').first().waitFor();
        assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), theme === 'dark');
        await check('overview');

        await page.locator('[data-category="system-cache"]').first().click();
        await page.getByTestId('category-back').waitFor();
        await check('category');
        await page.getByTestId('category-back').click();
        await page.getByTestId('view-results').waitFor();
        await check('results');

        for (const view of SIDEBAR_VIEWS) {
          await nav(view.nav);
          if (view.start) await page.getByTestId(view.start).click();
          await page.locator(view.ready).waitFor({ timeout: 60000 });
          await check(view.nav);
        }
        // The history has no sidebar entry: other views link to it.
        await page.evaluate(() => window.__PELLACOR_ROUTE__('history'));
        await page.locator('[data-testid=view-history][data-loading=false]').waitFor();
        await check('history');

        await nav('settings');
        for (const tab of SETTINGS_TABS) {
          await page.locator(`[data-tab="${tab}"]`).click();
          await page.locator(`[data-tab="${tab}"][aria-current=page]`).waitFor();
          await check(`settings/${tab}`);
        }
      } finally {
        await b.close();
      }
      assert.equal(found.length, 0, `\n${found.join('\n')}`);
    });
  });
}
