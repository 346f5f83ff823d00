// Texts cut with an ellipsis keep their full text as tooltip and accessible name, and
// short labels stay whole at the narrowest width, in both languages: a long
// application name in the apps list, the kind of a candidate in the uninstall dialog,
// and the label of the install location beside a long path.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { appsListed, writeApp } from '../lib/appFixtures.js';
import { makeFixtureHome, screenshot, writeFixtureFile } from '../lib/harness.js';
import { serverForSuite, withPage } from '../lib/session.js';

const LONG_NAME = 'Very Long Application Name For Testing Texts That Do Not Fit The List';
const BUNDLE_ID = 'com.pt.very-long-application-name-for-testing-texts';
// The kind the native side gives a preferences file, wider than its column.
const PREFERENCES_KIND = '偏好设置与沙盒数据';

const T = {
  'en-US': { installLocation: 'Install Location' },
  'zh-CN': { installLocation: '安装位置' },
};

function makeHome() {
  const fixture = makeFixtureHome();
  const systemRoot = join(fixture.root, 'sys');
  mkdirSync(join(systemRoot, 'Applications'), { recursive: true });
  const app = writeApp(systemRoot, LONG_NAME, BUNDLE_ID, false);
  writeFixtureFile(fixture.home, `Library/Preferences/${BUNDLE_ID}.plist`, 4 * 1024);
  return { ...fixture, systemRoot, app };
}

/** Whether the element's text is cut (wider than its box), and its title. */
const cutState = (locator) => locator.evaluate((el) => ({ cut: el.scrollWidth > el.clientWidth, title: el.getAttribute('title') }));

/** The number of lines the element's text takes. */
const lineCount = (locator) =>
  locator.evaluate((el) => {
    const range = document.createRange();
    range.selectNodeContents(el);
    return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
  });

const suite = serverForSuite(makeHome);

for (const locale of ['en-US', 'zh-CN']) {
  describe(`cut texts in ${locale}`, () => {
    it('give their full text to the tooltip and the accessible name; short labels stay whole', async () => {
      const { server, fixture } = suite;
      await withPage(server.url, { locale, viewport: { width: 1024, height: 720 } }, async (b) => {
        const { page } = b;
        await page.locator('[data-nav="apps"]').click();
        await page.getByTestId('apps-start').click();
        await appsListed(page);

        const row = page.locator(`[data-app="${fixture.app}"]`);
        const name = row.getByTestId('app-name');
        assert.deepEqual(await cutState(name), { cut: true, title: LONG_NAME });
        assert.equal(await page.getByRole('button', { name: LONG_NAME }).count(), 1);

        await row.click();
        const detail = page.getByTestId('apps-detail');
        assert.equal(await page.getByTestId('apps-detail-title').getAttribute('title'), LONG_NAME);
        const label = detail.getByText(T[locale].installLocation, { exact: true });
        assert.equal(await lineCount(label), 1, `"${T[locale].installLocation}" on one line`);
        // The path beside it is what gives way, and keeps its full text.
        const location = label.locator('xpath=following-sibling::*[1]');
        assert.deepEqual(await cutState(location), { cut: true, title: fixture.app });
        await screenshot(page, `cuttexts-detail-${locale}`);

        await page.getByTestId('apps-uninstall').click();
        await page.locator('[data-testid=uninstall-dialog][data-planning=false]').waitFor({ timeout: 60000 });
        const preferences = page.locator('[data-candidate]', { hasText: `${BUNDLE_ID}.plist` });
        const kind = preferences.getByTestId('uninstall-kind');
        assert.deepEqual(await cutState(kind), { cut: true, title: PREFERENCES_KIND });
        assert.equal(await page.getByRole('checkbox', { name: PREFERENCES_KIND }).count(), 1);
        await screenshot(page, `cuttexts-uninstall-${locale}`);
      });
    });
  });
}
