// The page frame in headless Chromium against pellacor-tarnel-serve with a fixture home.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { cannedScan, cannedSnapshot } from '../lib/fixtures.js';
import { HOSTILE } from '../lib/scanFixtures.js';
import { formatBytes, makeFixtureHome, repoRoot, screenshot, startServer, writeFixtureFile, writeSparseFile } from '../lib/harness.js';
import { openPage, withPage } from '../lib/session.js';
import { animationsSettled, settle } from '../lib/waits.js';

// The one version both builds read.
const VERSION = readFileSync(join(repoRoot, 'VERSION'), 'utf8').trim();

let server;
// The real snapshot once the native side answers it; a canned one until then.
let snapshot;
let snapshotCanned = {};

before(async () => {
  server = await startServer();
  writeFixtureFile(server.home, `Downloads/${HOSTILE}`, 4096);
  const answer = await server.invoke('get_app_snapshot');
  if (answer.ok) {
    snapshot = answer.value;
  } else {
    snapshot = cannedSnapshot();
    snapshotCanned = { get_app_snapshot: { value: snapshot } };
  }
});

after(async () => {
  await server?.stop();
});

const open = (options = {}) => openPage(server.url, { ...options, canned: { ...snapshotCanned, ...(options.canned ?? {}) } });

// Waits until the root shows the view (state updates land after the event that caused them).
const expectView = (page, view) => page.locator(`main[data-view="${view}"]`).waitFor({ timeout: 5000 });

describe('home and navigation', () => {
  it('opens on the home view with the disk figures of the snapshot', async () => {
    // The disk is shared with other tests, so compare with the very answer the page got.
    let answered = Promise.resolve({ ok: true, value: snapshot });
    const b = await open({
      beforeLoad: (page) => {
        if (!snapshotCanned.get_app_snapshot) {
          answered = page.waitForResponse((r) => r.url().endsWith('/api/invoke/get_app_snapshot')).then((r) => r.json());
        }
      },
    });
    try {
      const { page } = b;
      const seen = await answered;
      assert.equal(seen.ok, true);
      const disk = seen.value.disk;
      assert.ok(disk.total > 0);
      const free = formatBytes(disk.free).split(' ');
      await page.waitForFunction((v) => document.querySelector('[data-testid=disk-free]')?.textContent === v, free.join(''));
      assert.equal(await page.getByTestId('sidebar-disk').locator('.num').textContent(), `${formatBytes(disk.used)} / ${formatBytes(disk.total)}`);
      assert.equal(await page.getByTestId('last-scan').textContent(), 'Not scanned');
      assert.equal(await page.getByTestId('scan-summary').textContent(), 'Not scanned · capacity only');
      await page.getByTestId('empty-categories').waitFor();
      assert.equal(await page.title(), 'Pellacor Tarnel — Overview');
      assert.equal(await page.locator('html').getAttribute('lang'), 'en-US');
      // The token left the address bar.
      assert.equal(new URL(page.url()).hash, '');
    } finally {
      await b.close();
    }
  });

  it('navigates by every sidebar entry, with Back and Forward', async () => {
    const b = await open();
    try {
      const { page } = b;
      const expected = [
        ['scan', 'scanning', null],
        ['presets', 'presets', 'One-Click Cleanup'],
        ['optimization', 'optimization', 'System Optimization'],
        ['apps', 'apps', 'Apps'],
        ['settings', 'settings', 'Settings'],
        ['overview', 'overview', 'Overview'],
      ];
      for (const [entry, view, title] of expected) {
        await page.locator(`[data-nav="${entry}"]`).click();
        await expectView(page, view);
        assert.equal(await page.locator(`[data-nav="${entry}"]`).getAttribute('aria-current'), 'page');
        if (title) {
          assert.equal(await page.getByTestId('toolbar-title').textContent(), title);
          assert.equal(await page.title(), `Pellacor Tarnel — ${title}`);
        } else {
          assert.equal(await page.getByTestId('toolbar').count(), 0);
        }
      }
      await page.locator('[data-nav="apps"]').click();
      await page.locator('[data-nav="settings"]').click();
      await page.getByRole('button', { name: 'Back' }).click();
      await expectView(page, 'apps');
      assert.equal(await page.getByRole('button', { name: 'Forward' }).isEnabled(), true);
      await page.locator('[data-nav="overview"]').click();
      assert.equal(await page.getByRole('button', { name: 'Forward' }).isEnabled(), false);
    } finally {
      await b.close();
    }
  });

  it('keeps English and the dark appearance across a reload', async () => {
    const b = await open({ locale: 'zh-CN' });
    try {
      const { page } = b;
      assert.equal(await page.locator('html').getAttribute('lang'), 'zh-CN');
      await page.locator('[data-nav="settings"]').click();
      await page.getByTestId('language-select').click();
      await page.locator('[data-locale="en-US"]').click();
      await page.getByText('Appearance', { exact: true }).waitFor();
      await page.locator('[data-mode="dark"]').click();
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), true);
      await page.reload();
      await page.waitForSelector('[data-testid=view-overview]');
      assert.equal(await page.locator('html').getAttribute('lang'), 'en-US');
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), true);
      assert.equal(await page.evaluate(() => document.documentElement.style.colorScheme), 'dark');
      assert.equal(await page.locator('[data-nav="overview"]').textContent(), 'Overview');
      assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--brand').trim()), '#24d6b0');
      assert.deepEqual(
        await page.evaluate(() => [localStorage.getItem('pellacor-tarnel.locale'), localStorage.getItem('pellacor-tarnel.appearance.mode')]),
        ['en-US', 'dark'],
      );
    } finally {
      await b.close();
    }
  });

  it('follows the system colour scheme while the mode is "system"', async () => {
    const b = await open({ colorScheme: 'dark' });
    try {
      const { page } = b;
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), true);
      await page.emulateMedia({ colorScheme: 'light' });
      await page.waitForFunction(() => !document.documentElement.classList.contains('dark'));
      assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--brand').trim()), '#00b894');
    } finally {
      await b.close();
    }
  });
});

describe('menu events and About', () => {
  it('opens About with the version the native side answers and reacts to the menu', async () => {
    // Both builds read the one VERSION file.
    assert.match(VERSION, /^\d+\.\d+\.\d+$/);
    assert.deepEqual(await server.invoke('plugin:version'), { ok: true, value: VERSION });
    const b = await open({ canned: { prepare_problem_report: { error: 'Mail is not available' } } });
    try {
      const { page } = b;
      await page.evaluate(() => {
        window.__OPENED__ = [];
        window.open = (url) => {
          window.__OPENED__.push(String(url));
          return null;
        };
      });
      assert.equal(await page.getByTestId('sidebar-version').textContent(), `v${VERSION}`);
      await page.evaluate(() => window.__PELLACOR_EMIT__('menu:about', null));
      const dialog = page.getByTestId('about-dialog');
      await dialog.waitFor();
      assert.equal(await page.getByTestId('about-version').textContent(), VERSION);
      assert.equal(await dialog.getByText(VERSION, { exact: true }).count(), 2);
      assert.ok((await dialog.boundingBox()).width <= 320);
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });

      await page.evaluate(() => window.__PELLACOR_EMIT__('menu:new-scan', null));
      await expectView(page, 'scanning');
      assert.equal(await page.getByTestId('toolbar').count(), 0);
      await page.evaluate(() => window.__PELLACOR_EMIT__('menu:settings', null));
      await expectView(page, 'settings');
      await page.evaluate(() => window.__PELLACOR_EMIT__('menu:dashboard', null));
      await expectView(page, 'overview');

      await page.evaluate(() => window.__PELLACOR_EMIT__('menu:feedback', null));
      await page.waitForFunction(() => window.__OPENED__.length === 1);
      const opened = await page.evaluate(() => window.__OPENED__[0]);
      assert.match(opened, /^mailto:/);
      assert.equal(await page.getByRole('alert').count(), 0);
    } finally {
      await b.close();
    }
  });

  it('sends the snapshot and then the last scan on start and on Refresh', async () => {
    const { result, lastScan } = cannedScan();
    const b = await open({
      canned: { get_app_snapshot: { value: cannedSnapshot({ lastScan }) }, get_scan_results: { value: result } },
    });
    try {
      const { page } = b;
      await page.locator('[data-category="system-cache"]').waitFor();
      const calls = () => page.evaluate(() => window.__PELLACOR_CALLS__.filter((c) => c.cmd !== 'log_frontend'));
      assert.deepEqual((await calls()).map((c) => [c.cmd, c.args]), [
        ['get_app_snapshot', {}],
        ['get_scan_results', { scanId: 'scan-0001' }],
      ]);
      await page.getByRole('button', { name: 'Refresh' }).click();
      await page.waitForFunction(() => window.__PELLACOR_CALLS__.filter((c) => c.cmd === 'get_scan_results').length === 2);
      assert.deepEqual((await calls()).slice(2).map((c) => c.cmd), ['get_app_snapshot', 'get_scan_results']);
    } finally {
      await b.close();
    }
  });
});

describe('untrusted text', () => {
  it('shows a hostile file name literally and runs nothing', async () => {
    const { result, lastScan } = cannedScan();
    const b = await open({
      canned: { get_app_snapshot: { value: cannedSnapshot({ lastScan }) }, get_scan_results: { value: result } },
    });
    try {
      const { page } = b;
      const tile = page.locator('[data-category="x-custom"]');
      await tile.waitFor();
      assert.ok((await tile.textContent()).includes(HOSTILE));
      // The "photos" category is never shown; tiles keep the scan's order.
      assert.deepEqual(await page.locator('[data-category]').evaluateAll((els) => els.map((e) => e.dataset.category)), [
        'system-cache',
        'app-cache',
        'large-files',
        'dev-data',
        'app-leftover',
        'mail',
        'x-custom',
      ]);
      // Unknown safety reads as risky; counts are grouped.
      assert.ok((await page.locator('[data-category="app-leftover"]').textContent()).includes('Use caution'));
      assert.ok((await page.locator('[data-category="system-cache"]').textContent()).includes('1,234 items'));
      await tile.click();
      assert.equal(await page.getByTestId('toolbar-title').textContent(), HOSTILE);
      assert.equal(await page.title(), `Pellacor Tarnel — ${HOSTILE}`);
      assert.equal(await page.locator('img').count(), 0);
      // No script of the name runs, now or a moment later.
      await settle();
      assert.deepEqual(b.dialogs, []);
      assert.deepEqual(b.consoleErrors, []);
    } finally {
      await b.close();
    }
  });

  it('shows a hostile file name found by a real scan literally', async () => {
    const fixture = makeFixtureHome();
    writeSparseFile(fixture.home, `Downloads/${HOSTILE}`, 1200 * 1024 * 1024);
    writeFixtureFile(fixture.home, `Library/Caches/${HOSTILE}/blob`, 64 * 1024);
    const own = await startServer(fixture);
    try {
      await withPage(own.url, { canned: {} }, async (b) => {
        const { page } = b;
        await page.locator('[data-nav="scan"]').click();
        await page.getByRole('button', { name: 'Start Full Scan' }).click();
        await page.locator('main[data-view="results"]').waitFor({ timeout: 60000 });
        // Expand the large-files block of the results: its rows name the items.
        await page.locator('main').getByText('Large Files', { exact: true }).first().click();
        await page.locator('main').getByText(HOSTILE, { exact: true }).first().waitFor();
        await screenshot(page, 'results-hostile-name');
        await page.locator('[data-nav="overview"]').click();
        await page.locator('[data-category="large-files"]').click();
        await page.getByText(HOSTILE, { exact: true }).first().waitFor();
        assert.equal(await page.getByTestId('toolbar-title').textContent(), 'Large Files');
        assert.equal(await page.locator('img[src="x"]').count(), 0);
        // No script of the name runs, now or a moment later.
        await settle();
        assert.deepEqual(b.dialogs, []);
        assert.deepEqual(b.consoleErrors, []);
      });
    } finally {
      await own.stop();
    }
  });

  it('shows the scan-required screen for a cleanup category without data', async () => {
    const { result, lastScan } = cannedScan();
    const mail = result.categories.find((c) => c.id === 'mail');
    Object.assign(mail, { items: [], count: 0, size: 0, totalSize: 0, selectedSize: 0 });
    const b = await open({
      canned: { get_app_snapshot: { value: cannedSnapshot({ lastScan }) }, get_scan_results: { value: result } },
    });
    try {
      const { page } = b;
      await page.locator('[data-category="mail"]').click();
      const screen = page.getByTestId('view-scan-required');
      await screen.waitFor();
      assert.ok((await screen.textContent()).includes('No data for "Mail Attachments". Run a full scan first.'));
      await screen.getByRole('button', { name: 'Start Scan' }).click();
      await expectView(page, 'scanning');
    } finally {
      await b.close();
    }
  });
});

describe('screenshots', () => {
  for (const locale of ['en-US', 'zh-CN']) {
    for (const colorScheme of ['light', 'dark']) {
      it(`home view in ${locale}, ${colorScheme}`, async () => {
        const { result, lastScan } = cannedScan();
        const b = await open({
          locale,
          colorScheme,
          canned: { get_app_snapshot: { value: cannedSnapshot({ lastScan }) }, get_scan_results: { value: result } },
        });
        try {
          const { page } = b;
          await page.locator('[data-category="mail"]').waitFor();
          await animationsSettled(page);
          await screenshot(page, `home-${locale}-${colorScheme}`);
          // Nothing in the frame is wider than the window.
          assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), true);
        } finally {
          await b.close();
        }
      });
    }
  }

  it('home view without a scan', async () => {
    const b = await open();
    try {
      const { page } = b;
      // What a home without a scan says: no date, capacity only, findings waiting for a
      // scan, the two start actions and no category tile.
      await page.getByTestId('empty-categories').waitFor();
      assert.equal(await page.getByTestId('last-scan').textContent(), 'Not scanned');
      assert.equal(await page.getByTestId('scan-summary').textContent(), 'Not scanned · capacity only');
      assert.equal(await page.getByTestId('empty-categories').textContent(), 'Not scanned. Run a full scan first.');
      assert.equal(await page.locator('[data-testid=view-overview] [data-category]').count(), 0);
      assert.deepEqual(await page.locator('[data-finding]').evaluateAll((els) => els.map((e) => e.dataset.finding)), ['scan-required', 'local-first']);
      assert.equal(await page.locator('[data-finding="scan-required"]').innerText(), 'Waiting for real scan data\nNo estimates');
      assert.ok((await page.getByTestId('findings-card').textContent()).includes('Waiting for scan'));
      assert.ok((await page.getByTestId('findings-scan').textContent()).startsWith('Full Scan'));
      await page.getByTestId('action-scan').waitFor();
      await page.getByTestId('action-presets').waitFor();
      // Entrance animations finished, so the picture shows the settled screen.
      await page.evaluate(() =>
        Promise.all(
          document
            .getAnimations()
            .filter((a) => a.effect?.getComputedTiming().iterations !== Infinity)
            .map((a) => a.finished),
        ),
      );
      await screenshot(page, 'home-en-US-empty');
    } finally {
      await b.close();
    }
  });
});
