// The apps view against the real native side, in both languages: the list with icons
// and sizes, search, the sort saved to the preferences, the uninstall dialog,
// execution to the Trash and the row leaving the list, and Show in Finder's failure.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, it } from 'node:test';
import { appsListed as listed, writeApp } from '../lib/appFixtures.js';
import { makeFixtureHome, screenshot, writeFixtureFile } from '../lib/harness.js';
import { serverForSuite, withPage } from '../lib/session.js';
import { waitUntil } from '../lib/waits.js';

function makeAppsHome() {
  const fixture = makeFixtureHome();
  const systemRoot = join(fixture.root, 'sys');
  mkdirSync(join(systemRoot, 'Applications'), { recursive: true });
  const alpha = writeApp(systemRoot, 'Alpha', 'com.pt.alpha', true);
  const beta = writeApp(systemRoot, 'Beta', 'com.pt.beta', false);
  writeFixtureFile(fixture.home, 'Library/Caches/com.pt.beta/cache.bin', 300 * 1024);
  writeFixtureFile(fixture.home, 'Library/Application Support/Beta/state.db', 100 * 1024);
  return { ...fixture, systemRoot, alpha, beta };
}

const rows = (page) => page.locator('[data-app]').evaluateAll((els) => els.map((e) => e.dataset.app));

for (const locale of ['en-US', 'zh-CN']) {
  describe(`apps view in ${locale}`, () => {
    const suite = serverForSuite(makeAppsHome);

    it('lists, searches, sorts (saved), uninstalls and drops the row', async () => {
      const { server, fixture } = suite;
      await withPage(server.url, { locale }, async (b) => {
        const { page } = b;
        const shot = (name) => screenshot(page, `apps-${name}-${locale}`);
        await page.locator('[data-nav="apps"]').click();
        await page.locator('[data-testid=view-apps][data-screen=start]').waitFor();
        await shot('start');
        await page.getByTestId('apps-start').click();
        await listed(page);
        // Size order: Beta carries its data.
        assert.deepEqual(await rows(page), [fixture.beta, fixture.alpha]);
        assert.equal(await page.locator(`[data-app="${fixture.alpha}"] img`).count(), 1);
        await shot('list');

        await page.getByTestId('apps-search').fill('COM.PT.ALPHA');
        assert.deepEqual(await rows(page), [fixture.alpha]);
        await page.getByTestId('apps-search').fill('');

        await page.locator('[data-sort=name]').click();
        assert.deepEqual(await rows(page), [fixture.alpha, fixture.beta]);
        const prefsFile = join(fixture.home, 'Library/Application Support/com.varlo.pellacor/prefs.json');
        const savedSort = () => existsSync(prefsFile) && JSON.parse(readFileSync(prefsFile, 'utf8')).appSortKey;
        await waitUntil(() => savedSort() === 'name', 'the sort saved to the preferences', 10000);
        await page.reload();
        await page.getByTestId('view-overview').waitFor();
        await page.locator('[data-nav="apps"]').click();
        await page.getByTestId('apps-start').click();
        await listed(page);
        await page.locator('[data-sort=name][data-current=true]').waitFor();

        await page.locator(`[data-app="${fixture.beta}"]`).click();
        await page.getByTestId('apps-uninstall').click();
        await page.locator('[data-testid=uninstall-dialog][data-planning=false]').waitFor({ timeout: 60000 });
        const ticked = await page.locator('[data-candidate][data-ticked=true]').count();
        assert.ok(ticked >= 2, `ticked ${ticked}`);
        await shot('dialog');
        await page.getByTestId('uninstall-execute').click();
        await page.locator('[data-testid=uninstall-dialog][data-result=true][data-executing=false]').waitFor({ timeout: 60000 });
        assert.equal(await page.locator('[data-testid=uninstall-items] [data-removed]').count(), ticked);
        await shot('result');
        assert.equal(existsSync(fixture.beta), false);
        assert.ok(existsSync(join(fixture.home, '.local/share/Trash/files/Beta.app')));
        await page.getByTestId('uninstall-close').click();
        assert.deepEqual(await rows(page), [fixture.alpha]);
        const history = JSON.parse(readFileSync(join(dirname(prefsFile), 'clean-history.json'), 'utf8'));
        assert.equal(history[0].kind, 'uninstall');
      });
    });

    it("says under Show in Finder why it failed, for that app only", async () => {
      const { server, fixture } = suite;
      await withPage(server.url, { locale }, async (b) => {
        const { page } = b;
        await page.locator('[data-nav="apps"]').click();
        await page.getByTestId('apps-start').click();
        await listed(page);
        // The bundle went away after the list was read: the native side cannot show it.
        rmSync(fixture.alpha, { recursive: true, force: true });
        const native = await server.invoke('reveal_in_finder', { path: fixture.alpha });
        assert.equal(native.ok, false);
        await page.locator(`[data-app="${fixture.alpha}"]`).click();
        await page.getByTestId('apps-reveal').click();
        const failure = page.getByTestId('apps-reveal-error');
        await failure.waitFor();
        assert.equal(await failure.textContent(), native.error);
        assert.equal(await failure.getAttribute('role'), 'alert');
        await screenshot(page, `apps-reveal-failed-${locale}`);
      });
    });
  });
}
