// The rule / AI difference dialog from the keyboard, in both languages: closing it
// (Escape or Close, opened by keyboard or mouse) gives the focus back to its opener, and
// its lists, taller than their box, are a labelled stop that the keyboard scrolls.
// The scan and the AI's picks are canned.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { cannedSnapshot } from '../lib/fixtures.js';
import { aiResult, lastScanOf, ollamaPrefs, richScan } from '../lib/scanFixtures.js';
import { openPage, serverForSuite } from '../lib/session.js';

const T = {
  'en-US': { lists: 'Rule and AI difference lists' },
  'zh-CN': { lists: '规则与 AI 差异列表' },
};

const suite = serverForSuite();

/** The results of a canned scan whose AI analysis is ready; the page shows the results view. */
async function openResults(locale) {
  const scan = richScan();
  const picks = ['system-cache:/home/user/Library/Caches/com.example.App', 'dev-data:/home/user/Library/Developer/Xcode/DerivedData'];
  // 720 px high: the lists' box is 58% of it, as on a small screen.
  const b = await openPage(suite.server.url, {
    locale,
    viewport: { width: 1024, height: 720 },
    canned: {
      log_frontend: { value: null },
      get_app_snapshot: { value: cannedSnapshot({ lastScan: lastScanOf(scan.result) }) },
      get_scan_results: { value: scan.result },
      get_prefs: { value: ollamaPrefs },
      get_ai_analysis_result: { value: aiResult(picks) },
    },
  });
  const { page } = b;
  await page.locator('[data-testid=view-overview] [data-category="system-cache"]').first().click();
  await page.getByTestId('category-back').click();
  await page.locator('[data-testid=ai-card][data-status=ready]').waitFor();
  return b;
}

/** What has the focus: its test id, else its text. */
const focused = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    return !el || el === document.body ? 'the page body' : (el.dataset.testid ?? el.textContent);
  });

for (const locale of ['en-US', 'zh-CN']) {
  describe(`rule / AI difference dialog in ${locale}`, () => {
    it('gives the focus back to its opener however it was opened and closed', async () => {
      const b = await openResults(locale);
      try {
        const { page } = b;
        const opener = page.getByTestId('ai-diff');
        const dialog = page.getByTestId('ai-diff-dialog');
        const cases = [
          ['keyboard', 'Escape'],
          ['keyboard', 'Close'],
          ['mouse', 'Escape'],
          ['mouse', 'Close'],
        ];
        for (const [openBy, closeBy] of cases) {
          if (openBy === 'keyboard') {
            await opener.focus();
            await page.keyboard.press('Enter');
          } else {
            await opener.click();
          }
          await dialog.waitFor();
          if (closeBy === 'Escape') {
            await page.keyboard.press('Escape');
          } else if (openBy === 'keyboard') {
            await dialog.getByRole('button', { name: 'Close' }).focus();
            await page.keyboard.press('Enter');
          } else {
            await dialog.getByRole('button', { name: 'Close' }).click();
          }
          await dialog.waitFor({ state: 'detached' });
          // The focus moves a moment after the dialog has gone.
          await page.waitForFunction(() => document.activeElement?.dataset.testid === 'ai-diff', null, { timeout: 5000 }).catch(() => {});
          assert.equal(await focused(page), 'ai-diff', `opened by ${openBy}, closed by ${closeBy}`);
        }
      } finally {
        await b.close();
      }
    });

    it('makes its lists a labelled stop that the keyboard scrolls', async () => {
      const b = await openResults(locale);
      try {
        const { page } = b;
        await page.getByTestId('ai-diff').focus();
        await page.keyboard.press('Enter');
        const dialog = page.getByTestId('ai-diff-dialog');
        await dialog.waitFor();
        const lists = dialog.getByRole('region', { name: T[locale].lists });
        assert.equal(await lists.getAttribute('data-testid'), 'ai-diff-lists');
        const box = () => lists.evaluate((el) => ({ top: el.scrollTop, overflow: el.scrollHeight - el.clientHeight }));
        assert.ok((await box()).overflow > 100, 'the lists are taller than their box');

        // The Tab stops inside: the lists and Close, in a cycle.
        const stops = new Set([await focused(page)]);
        for (let i = 0; i < 3; i++) {
          await page.keyboard.press('Tab');
          stops.add(await focused(page));
        }
        assert.deepEqual([...stops].sort(), ['Close', 'ai-diff-lists']);

        await lists.focus();
        assert.equal((await box()).top, 0);
        for (const key of ['ArrowDown', 'PageDown']) {
          const before = (await box()).top;
          await page.keyboard.press(key);
          await page.waitForFunction(([el, was]) => el.scrollTop > was, [await lists.elementHandle(), before]);
        }
      } finally {
        await b.close();
      }
    });
  });
}
