// The settings tabs against the real native side: exclusions (typed and chosen, kept
// out of the next scan), privacy diagnostics with a re-check, the logs tools, and no
// preference saved before the stored record has answered — in both languages.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { makeFixtureHome, screenshot, writeFixtureFile } from '../lib/harness.js';
import { callsOf, missing, scanFromPage } from '../lib/scanFixtures.js';
import { openPage, serverForSuite } from '../lib/session.js';
import { animationsSettled, settle } from '../lib/waits.js';

const MiB = 1024 ** 2;

const TEXTS = {
  'en-US': {
    affected: 'Affected: Mail 数据, Safari 数据',
    missing: 'Missing permission; scan may be incomplete.',
    pickDate: 'Choose a log date',
    exported: 'Exported to ',
    manual: 'Draft ready. Send it manually to support@example.test with this log: /tmp/report.log',
    pathsSummary: '1 folders skipped',
    noPaths: 'No excluded folders',
  },
  'zh-CN': {
    affected: '受影响：Mail 数据、Safari 数据',
    missing: '未授权，扫描可能不完整。',
    pickDate: '请选择日志日期',
    exported: '已导出到 ',
    manual: 'Draft ready. 请手动发送到 support@example.test，并附上日志：/tmp/report.log',
    pathsSummary: '已跳过 1 个文件夹',
    noPaths: '暂无排除文件夹',
  },
};

// Commands that would reach the desktop (file manager, mail program, system pane).
const DESKTOP_CANNED = {
  reveal_in_finder: { value: null },
  open_system_settings: { value: null },
  prepare_problem_report: {
    value: { mailOpened: false, supportEmail: 'support@example.test', logPath: '/tmp/report.log', message: 'Draft ready.' },
  },
};

/** Two caches; the first is the folder the tests exclude. */
function makeSettingsHome() {
  const fixture = makeFixtureHome();
  writeFixtureFile(fixture.home, 'Library/Caches/com.example.Weather/cache.db', 2 * MiB);
  writeFixtureFile(fixture.home, 'Library/Caches/com.example.Notes/blob', 2 * MiB);
  return { ...fixture, excluded: join(fixture.home, 'Library/Caches/com.example.Weather') };
}

async function openSettings(server, locale, { colorScheme = 'light', canned = {} } = {}) {
  const b = await openPage(server.url, { locale, colorScheme, canned: { ...DESKTOP_CANNED, ...canned } });
  await b.page.locator('[data-nav="settings"]').click();
  await b.page.getByTestId('view-settings').waitFor();
  return b;
}

async function shootBothSchemes(page, name) {
  for (const scheme of ['light', 'dark']) {
    await page.mouse.move(0, 0);
    await page.emulateMedia({ colorScheme: scheme });
    await animationsSettled(page);
    await screenshot(page, `${name}-${scheme}`);
  }
  await page.emulateMedia({ colorScheme: 'light' });
}

const tab = (page, id) => page.locator(`[data-tab="${id}"]`).click();
const text = (locator) => locator.textContent();
const setPrefsCalls = (page) => callsOf(page, 'set_prefs');

for (const locale of ['en-US', 'zh-CN']) {
  describe(`settings in ${locale}`, () => {
    const suite = serverForSuite(makeSettingsHome);

    it('adds an excluded path that the next scan skips, then removes it', async () => {
      const { server } = suite;
      const { excluded } = suite.fixture;
      const b = await openSettings(server, locale);
      try {
        const { page } = b;
        await tab(page, 'exclusions');
        const panel = page.getByTestId('settings-exclusions');
        await page.locator('[data-testid=settings-exclusions][data-loaded=true]').waitFor();
        const input = panel.getByTestId('exclusion-input');
        const stored = (await server.invoke('get_prefs')).value;

        // Typed twice with blanks around it: one trimmed entry; Enter adds like the button.
        await input.fill(`  ${excluded}  `);
        await input.press('Enter');
        await input.fill(excluded);
        await panel.getByTestId('exclusion-add').click();
        await panel.locator(`[data-entry="${excluded}"]`).waitFor();
        assert.equal(await panel.locator('[data-entry]').count(), 1);
        assert.equal(await input.inputValue(), '');
        const saves = await setPrefsCalls(page);
        assert.equal(saves.length, 1, 'the repeat sends nothing');
        const sent = saves[0].prefs;
        for (const key of ['weeklyAutoScan', 'notifyLowDisk', 'keepHistoryDays', 'cleanWhitelistPaths', 'selectedAiProviderId']) {
          assert.deepEqual(sent[key], stored[key], `${key} goes back as stored`);
        }
        assert.deepEqual(sent.excludedPaths, [excluded]);
        assert.ok((await text(page.getByTestId('view-settings'))).includes(TEXTS[locale].pathsSummary));
        await shootBothSchemes(page, `settings-exclusions-${locale}`);

        // Three folders from the open dialog, in the dialog's order, the known one dropped.
        await panel.getByTestId('exclusion-choose').click();
        const dialog = page.getByTestId('browser-dialog');
        await dialog.waitFor();
        await dialog.locator('textarea').fill(['/srv/one', excluded, '/srv/two', '/srv/three'].join('\n'));
        await page.getByTestId('browser-dialog-ok').click();
        await dialog.waitFor({ state: 'detached' });
        await panel.locator('[data-entry="/srv/three"]').waitFor();
        assert.deepEqual(await panel.locator('[data-entry]').evaluateAll((els) => els.map((e) => e.dataset.entry)), [
          excluded,
          '/srv/one',
          '/srv/two',
          '/srv/three',
        ]);
        assert.deepEqual((await server.invoke('get_prefs')).value.excludedPaths, [excluded, '/srv/one', '/srv/two', '/srv/three']);

        // An app by name.
        await panel.locator('[data-manager=apps]').click();
        await panel.getByTestId('exclusion-input').fill(' Slack ');
        await panel.getByTestId('exclusion-input').press('Enter');
        await panel.locator('[data-entry="Slack"]').waitFor();

        // The next scan skips the excluded folder and still offers its neighbour.
        await scanFromPage(page);
        const snapshot = (await server.invoke('get_app_snapshot')).value;
        const scan = (await server.invoke('get_scan_results', { scanId: snapshot.lastScan.scanId })).value;
        const paths = scan.categories.flatMap((c) => c.items.map((i) => i.path));
        assert.ok(!paths.some((p) => p.includes('com.example.Weather')), 'the excluded folder is not offered');
        assert.ok(paths.some((p) => p.includes('com.example.Notes')), 'its neighbour still is');

        // Removing: the entries leave the list and the stored record.
        await page.locator('[data-nav="settings"]').click();
        await tab(page, 'exclusions');
        const again = page.getByTestId('settings-exclusions');
        await again.locator(`[data-entry="${excluded}"]`).waitFor();
        for (const entry of [excluded, '/srv/one', '/srv/two', '/srv/three']) {
          await again.locator(`[data-entry="${entry}"]`).getByTestId('exclusion-remove').click();
          await again.locator(`[data-entry="${entry}"]`).waitFor({ state: 'detached' });
        }
        await again.getByTestId('exclusion-empty').waitFor();
        assert.ok((await text(page.getByTestId('view-settings'))).includes(TEXTS[locale].noPaths));
        const after = (await server.invoke('get_prefs')).value;
        assert.deepEqual(after.excludedPaths, []);
        assert.deepEqual(after.excludedApps, ['Slack']);
      } finally {
        await b.close();
      }
    });

    it('shows the permission probes, opens the pane and re-checks', async () => {
      const { server } = suite;
      for (const colorScheme of ['light', 'dark']) {
        const b = await openSettings(server, locale, { colorScheme });
        try {
          const { page } = b;
          await tab(page, 'privacy');
          const panel = page.getByTestId('settings-privacy');
          // The root's state comes from the snapshot: the native probes of the fixture home.
          const native = (await server.invoke('check_permissions')).value;
          await panel.locator('[data-probe]').first().waitFor();
          assert.equal(await panel.locator('[data-probe]').count(), native.probes.length);
          for (const probe of native.probes) {
            const line = panel.locator(`[data-probe="${probe.id}"]`);
            assert.equal(await line.getAttribute('data-status'), probe.status);
            assert.equal(await line.getAttribute('title'), probe.path);
          }
          await panel.getByTestId('fda-last-checked').waitFor();
          await animationsSettled(page);
          await screenshot(page, `settings-privacy-${colorScheme}-${locale}`);
          if (colorScheme === 'dark') continue;

          await panel.getByTestId('fda-open').click();
          assert.deepEqual(await callsOf(page, 'open_system_settings'), [{ target: 'full-disk-access' }]);

          // A re-check that answers "missing" lists the blocked places as the language lists things.
          await page.evaluate((answer) => {
            window.__PELLACOR_CANNED__.check_permissions = { value: answer };
          }, { ...missing, lastCheckedAt: '2026-06-01T10:00:00Z' });
          await panel.getByTestId('fda-recheck').click();
          await panel.locator('[data-testid=fda-verdict][data-state=missing]').waitFor();
          assert.equal(await text(panel.getByTestId('fda-verdict')), TEXTS[locale].missing);
          assert.equal(await text(panel.getByTestId('fda-affected')), TEXTS[locale].affected);
          const checks = (await callsOf(page, 'check_permissions')).length;

          // The root holds the new state: leaving and coming back shows it without a new check.
          await page.locator('[data-nav="overview"]').click();
          await page.locator('[data-nav="settings"]').click();
          await tab(page, 'privacy');
          await page.locator('[data-testid=fda-verdict][data-state=missing]').waitFor();
          assert.equal((await callsOf(page, 'check_permissions')).length, checks);
        } finally {
          await b.close();
        }
      }
    });

    it('says under the button why the system pane did not open', async () => {
      const { server } = suite;
      const refusal = 'open system settings failed';
      const b = await openSettings(server, locale, { canned: { open_system_settings: { error: refusal } } });
      try {
        const { page } = b;
        await tab(page, 'privacy');
        const panel = page.getByTestId('settings-privacy');
        assert.equal(await panel.getByTestId('fda-open-error').count(), 0);
        await panel.getByTestId('fda-open').click();
        const failure = panel.getByTestId('fda-open-error');
        await failure.waitFor();
        assert.equal(await failure.textContent(), refusal);
        await screenshot(page, `settings-privacy-open-failed-${locale}`);
        // A later success clears it.
        await page.evaluate(() => {
          window.__PELLACOR_CANNED__.open_system_settings = { value: null };
        });
        await panel.getByTestId('fda-open').click();
        await failure.waitFor({ state: 'detached' });
      } finally {
        await b.close();
      }
    });

    it("exports a day's log, reports a problem and opens the log folder", async () => {
      const { server } = suite;
      const b = await openSettings(server, locale);
      try {
        const { page } = b;
        await tab(page, 'logs');
        const panel = page.getByTestId('settings-logs');
        const date = await panel.getByTestId('logs-date').inputValue();
        assert.match(date, /^\d{4}-\d{2}-\d{2}$/);

        // A cleared date asks for one and opens no dialog.
        await panel.getByTestId('logs-date').fill('');
        await panel.getByTestId('logs-export').click();
        assert.equal(await text(panel.getByTestId('logs-export-error')), TEXTS[locale].pickDate);
        assert.equal(await page.getByTestId('browser-dialog').count(), 0);

        // The page's own lines are in today's log; export it to a typed path.
        await page.evaluate(() => console.info('settings log export check'));
        await panel.getByTestId('logs-date').fill(date);
        await panel.getByTestId('logs-export').click();
        const dialog = page.getByTestId('browser-dialog');
        await dialog.waitFor();
        assert.equal(await dialog.locator('input').inputValue(), `${server.home}/Downloads/pellacor-tarnel-${date}.txt`);
        const target = join(server.home, 'Downloads', `day-${locale}.txt`);
        await dialog.locator('input').fill(target);
        await page.getByTestId('browser-dialog-ok').click();
        await panel.getByTestId('logs-export-success').waitFor();
        assert.deepEqual(await callsOf(page, 'export_log_for_date'), [{ date, outputPath: target }]);
        assert.ok((await text(panel.getByTestId('logs-export-success'))).startsWith(TEXTS[locale].exported));
        assert.ok(existsSync(target));
        assert.ok(readFileSync(target, 'utf8').includes('settings log export check'));

        await panel.getByTestId('logs-report').click();
        assert.equal(await text(panel.getByTestId('logs-report-success')), TEXTS[locale].manual);

        await panel.getByTestId('logs-open').click();
        const dir = (await server.invoke('get_log_directory')).value;
        await panel.locator('[data-testid=logs-dir]', { hasText: dir }).waitFor();
        assert.deepEqual(await callsOf(page, 'reveal_in_finder'), [{ path: dir }]);
        await shootBothSchemes(page, `settings-logs-${locale}`);
      } finally {
        await b.close();
      }
    });

    it('sends no preferences before the stored record has answered', async () => {
      const { server } = suite;
      const b = await openSettings(server, locale, { canned: { log_frontend: { value: null } } });
      try {
        const { page } = b;
        // Hold get_prefs back from here on; the settings view reads it again on its next mounting.
        await page.locator('[data-nav="overview"]').click();
        await page.evaluate(() => {
          window.__PELLACOR_CANNED__.get_prefs = () => new Promise((resolve) => (window.__releasePrefs = resolve));
        });
        await page.locator('[data-nav="settings"]').click();
        await tab(page, 'exclusions');
        const panel = page.locator('[data-testid=settings-exclusions][data-loaded=false]');
        await panel.waitFor();
        assert.equal(await panel.getByTestId('exclusion-input').isDisabled(), true);
        assert.equal(await panel.getByTestId('exclusion-choose').isDisabled(), true);
        await settle();
        assert.deepEqual(await setPrefsCalls(page), []);

        // Once the stored record answers, an edit goes on top of it.
        const stored = { ...(await server.invoke('get_prefs')).value, excludedPaths: ['/kept/by/store'], keepHistoryDays: 12 };
        await page.evaluate((record) => window.__releasePrefs(record), stored);
        const loaded = page.locator('[data-testid=settings-exclusions][data-loaded=true]');
        await loaded.locator('[data-entry="/kept/by/store"]').waitFor();
        await loaded.getByTestId('exclusion-input').fill('/added/after');
        await loaded.getByTestId('exclusion-add').click();
        const saves = await setPrefsCalls(page);
        assert.equal(saves.length, 1);
        assert.deepEqual(saves[0].prefs.excludedPaths, ['/kept/by/store', '/added/after']);
        assert.equal(saves[0].prefs.keepHistoryDays, 12);
      } finally {
        await b.close();
      }
    });
  });
}
