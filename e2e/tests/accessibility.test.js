// axe-core over the main views in light and dark: no serious or critical violation.
// Scan results are canned; the one-click plan, apps, optimisation and history come
// from the server on a fixture home; the AI tab shows saved providers and a running
// Ollama (a fake on 127.0.0.1). Filled danger buttons, whose gradient axe cannot
// measure, are measured at both ends of the fill.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { writeApp } from '../lib/appFixtures.js';
import { fillContrast, seriousViolations } from '../lib/axe.js';
import { ollamaTags, startFakeProvider } from '../lib/fakeProvider.js';
import { cannedSnapshot } from '../lib/fixtures.js';
import { makeFixtureHome, screenshot, startServer, writeFixtureFile } from '../lib/harness.js';
import { aiResult, lastScanOf, noAiPrefs, ollamaPrefs, richScan, setCanned } from '../lib/scanFixtures.js';
import { openPage, withPage } from '../lib/session.js';

function makeHome() {
  const fixture = makeFixtureHome();
  writeFixtureFile(fixture.home, 'Library/Caches/SomeApp/blob.bin', 600 * 1024);
  writeFixtureFile(fixture.home, 'Library/Logs/app.log', 40 * 1024);
  // Alpha's own data, so the apps list shows a "Data" figure.
  writeFixtureFile(fixture.home, 'Library/Caches/com.pt.alpha/cache.bin', 200 * 1024);
  const systemRoot = join(fixture.root, 'sys');
  writeApp(systemRoot, 'Alpha', 'com.pt.alpha');
  return { ...fixture, systemRoot };
}

// Each sidebar view: its start button where it has one, and what shows it is ready.
const SIDEBAR_VIEWS = [
  { nav: 'scan', ready: '[data-testid=view-scanning][data-status=setup]' },
  // With a plan: its first group opened, so its item rows and their chips are measured too.
  {
    nav: 'presets',
    start: 'presets-start',
    ready: '[data-testid=view-presets][data-screen=plan][data-planning=false] [data-testid=preset-group]',
    open: '[data-testid=preset-group] [aria-expanded=false]',
    shown: '[data-testid=view-presets] [data-item]',
  },
  // With data: the list's "Data" figures.
  { nav: 'apps', start: 'apps-start', ready: '[data-testid=view-apps][data-screen=list][data-loading=false]', shown: '[data-app] >> text=/^Data [0-9]/' },
  { nav: 'optimization', start: 'optimization-start', ready: '[data-testid=view-optimization][data-screen=main][data-loading=false]' },
];
const SETTINGS_TABS = ['smart', 'ai', 'exclusions', 'privacy', 'logs'];

// Saved providers: a filled one ("Ready to test") beside the local Ollama entry.
const providerPrefs = {
  aiProviders: [
    { id: 'cloud', name: 'Cloud', baseUrl: 'http://127.0.0.1:9/v1', apiKey: 'sk-test', model: 'm1' },
    { id: 'ollama', name: 'Ollama', baseUrl: 'http://127.0.0.1:11434', apiKey: 'ollama', model: 'qwen3:4b' },
  ],
  selectedAiProviderId: 'cloud',
};

let fake;
let server;
before(async () => {
  fake = await startFakeProvider();
  fake.on('GET', '/api/version', { version: '0.5.7' });
  fake.on('GET', '/api/tags', ollamaTags([{ name: 'qwen3:4b', size: 2500000000 }]));
  server = await startServer({ ...makeHome(), args: fake.connectTo() });
});
after(async () => {
  await server?.stop();
  await fake?.close();
});

for (const theme of ['light', 'dark']) {
  describe(`accessibility in ${theme}`, () => {
    it('finds no serious or critical violation in the main views', async () => {
      const scan = richScan();
      const b = await openPage(server.url, {
        colorScheme: theme,
        canned: {
          log_frontend: { value: null },
          get_app_snapshot: { value: cannedSnapshot({ lastScan: lastScanOf(scan.result) }) },
          get_scan_results: { value: scan.result },
          get_prefs: { value: noAiPrefs },
        },
      });
      const found = [];
      const dangerFills = [];
      const check = async (view) => {
        for (const line of await seriousViolations(b.page)) found.push(`${view}: ${line}`);
      };
      try {
        const { page } = b;
        const nav = (entry) => page.locator(`[data-nav="${entry}"]`).click();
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
          await page.locator(view.ready).first().waitFor({ timeout: 60000 });
          if (view.open) await page.locator(view.open).first().click();
          if (view.shown) await page.locator(view.shown).first().waitFor();
          await check(view.nav);
        }

        // The apps view's danger buttons, and the uninstall dialog with its plan.
        await nav('apps');
        await page.locator('[data-testid=view-apps][data-screen=list][data-loading=false]').waitFor();
        await page.locator('[data-app]').first().click();
        dangerFills.push(['Uninstall App', await fillContrast(page.getByTestId('apps-uninstall'))]);
        await page.getByTestId('apps-uninstall').click();
        await page.locator('[data-testid=uninstall-dialog][data-planning=false]').waitFor({ timeout: 60000 });
        await check('apps/uninstall-dialog');
        dangerFills.push(['Execute Selected', await fillContrast(page.getByTestId('uninstall-execute'))]);
        await page.getByTestId('uninstall-close').click();
        await page.getByTestId('uninstall-dialog').waitFor({ state: 'detached' });
        // The history has no sidebar entry: other views link to it.
        await page.evaluate(() => window.__PELLACOR_ROUTE__('history'));
        await page.locator('[data-testid=view-history][data-loading=false]').waitFor();
        await check('history');

        await setCanned(page, { get_prefs: { value: providerPrefs } });
        await nav('settings');
        for (const tab of SETTINGS_TABS) {
          await page.locator(`[data-tab="${tab}"]`).click();
          await page.locator(`[data-tab="${tab}"][aria-current=page]`).waitFor();
          if (tab === 'ai') {
            // The badges "Running" and "Ready to test" are shown when measured.
            await page.locator('[data-testid=ollama-state][data-state=running]').waitFor({ timeout: 10000 });
            await page.locator('[data-testid=provider-badge]').waitFor();
            await page.locator('.ai-provider-item[data-provider-id=cloud][aria-pressed=true]').waitFor();
            await screenshot(page, `a11y-settings-ai-${theme}`);
          }
          await check(`settings/${tab}`);
        }
      } finally {
        await b.close();
      }
      assert.equal(found.length, 0, `\n${found.join('\n')}`);
      assert.equal(dangerFills.length, 2);
      for (const [name, ratio] of dangerFills) assert.ok(ratio >= 4.5, `${name}: ${ratio.toFixed(2)}:1`);
    });
  });
}

// The probes of the Privacy tab, one in each colour, and the rule / AI difference dialog
// with lists taller than their box: in both languages too.
const PROBES = [
  { id: 'mail', label: 'Mail', detail: '', path: '~/Library/Mail', required: true, status: 'readable', error: null },
  { id: 'safari', label: 'Safari', detail: '', path: '~/Library/Safari', required: false, status: 'denied', error: null },
  { id: 'messages', label: 'Messages', detail: '', path: '~/Library/Messages', required: false, status: 'not-found', error: null },
];

for (const theme of ['light', 'dark']) {
  for (const locale of ['en-US', 'zh-CN']) {
    describe(`accessibility of the probes and the difference dialog in ${theme}, ${locale}`, () => {
      it('finds no serious or critical violation', async () => {
        const scan = richScan();
        const snapshot = cannedSnapshot({ lastScan: lastScanOf(scan.result) });
        snapshot.permissions.probes = PROBES;
        const found = [];
        const options = {
          locale,
          colorScheme: theme,
          viewport: { width: 1024, height: 720 },
          canned: {
            log_frontend: { value: null },
            get_app_snapshot: { value: snapshot },
            get_scan_results: { value: scan.result },
            get_prefs: { value: ollamaPrefs },
            get_ai_analysis_result: { value: aiResult(['dev-data:/home/user/Library/Developer/Xcode/DerivedData']) },
          },
        };
        await withPage(server.url, options, async ({ page }) => {
          await page.locator('[data-testid=view-overview] [data-category="system-cache"]').first().click();
          await page.getByTestId('category-back').click();
          await page.locator('[data-testid=ai-card][data-status=ready]').waitFor();
          await page.getByTestId('ai-diff').click();
          await page.getByTestId('ai-diff-dialog').waitFor();
          for (const line of await seriousViolations(page)) found.push(`diff dialog: ${line}`);
          await page.keyboard.press('Escape');
          await page.getByTestId('ai-diff-dialog').waitFor({ state: 'detached' });

          await page.locator('[data-nav="settings"]').click();
          await page.locator('[data-tab="privacy"]').click();
          await page.locator('[data-testid=fda-probes] [data-status=readable]').waitFor();
          await screenshot(page, `a11y-settings-privacy-${theme}-${locale}`);
          for (const line of await seriousViolations(page)) found.push(`settings/privacy: ${line}`);
        });
        assert.equal(found.length, 0, `\n${found.join('\n')}`);
      });
    });
  }
}
