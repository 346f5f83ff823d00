// The results page's AI card and the rule/AI difference dialog on a real scan whose
// background analysis the fake provider (the local Ollama entry) answers, in both
// languages: the card follows the analysis while it runs and fills with the native
// side's merged result, the dialog sets the rule-safe baseline against the AI's
// additions, and applying selects the merged list. Without a stored result the card
// waits only while the native side runs an analysis of the scan.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { formatBytes, screenshot, startServer } from '../lib/harness.js';
import { seriousViolations } from '../lib/axe.js';
import { ollamaTags, startFakeProvider } from '../lib/fakeProvider.js';
import { scanFromPage } from '../lib/scanFixtures.js';
import { CHAT, OLLAMA_PREFS, closedPort, makeAiScanHome, promptOf, recommendEveryCandidate, setPrefs } from '../lib/aiScan.js';
import { withPage } from '../lib/session.js';
import { waitUntil } from '../lib/waits.js';

const TEXTS = {
  'en-US': {
    title: 'Pel AI Suggestions',
    thinkingTitle: 'Pel is generating AI suggestions',
    thinking: (label) => `AI analyzing "${label}".`,
    thinkingPill: 'AI analyzing',
    pill: 'AI ready',
    main: (count, size, extras) => `AI suggests ${count} items · ${size}; ${extras} extras.`,
    note: 'AI extra items need path review.',
    apply: (size) => `Select AI suggestions (${size})`,
    dialogTitle: 'Rule and AI Difference',
    itemCount: (n) => `${n} items`,
    localTitle: 'Pel Local Suggestions',
    localPill: 'Based on scan rules',
    restore: 'Restore defaults',
  },
  'zh-CN': {
    title: 'Pel 的 AI 建议',
    thinkingTitle: 'Pel 正在后台生成 AI 建议',
    thinking: (label) => `AI 分析「${label}」中。`,
    thinkingPill: 'AI 后台分析中',
    pill: 'AI 已生成',
    main: (count, size, extras) => `AI 建议 ${count} 项 · ${size}，扩展 ${extras} 项。`,
    note: 'AI 额外项需确认路径。',
    apply: (size) => `选择 AI 建议项（${size}）`,
    dialogTitle: '规则与 AI 差异',
    itemCount: (n) => `${n} 项`,
    localTitle: 'Pel 的本地建议',
    localPill: '基于本次扫描规则',
    restore: '恢复默认选择',
  },
};

const text = async (locator) => (await locator.textContent()).trim();
const rowIds = (locator) => locator.locator('[data-item]').evaluateAll((rows) => rows.map((r) => r.dataset.item));

/** What the page should derive from the scan and the AI result: rule-safe ids first, then the AI's own picks. */
function expected(scan, ai) {
  const candidates = scan.categories.flatMap((c) => c.items.filter((i) => i.removable !== false).map((i) => ({ ...i, safety: i.safety || c.safety })));
  const size = new Map(candidates.map((i) => [i.id, i.size]));
  const ruleSafe = candidates.filter((i) => i.safety === 'safe').map((i) => i.id);
  const extras = ai.recommendedItemIds.filter((id) => size.has(id) && !ruleSafe.includes(id));
  const merged = [...ruleSafe, ...ai.recommendedItemIds.filter((id) => !ruleSafe.includes(id))];
  const sum = (ids) => ids.reduce((s, id) => s + (size.get(id) ?? 0), 0);
  return {
    ruleSafe,
    extras,
    merged,
    notCovered: ruleSafe.filter((id) => !ai.recommendedItemIds.includes(id)),
    safeSize: sum(ruleSafe),
    extraSize: sum(extras),
    mergedSize: sum(merged),
  };
}

for (const locale of ['en-US', 'zh-CN']) {
  describe(`AI card on a real scan in ${locale}`, () => {
    const T = TEXTS[locale];
    let fake;
    let server;
    // The first two answers wait until the test releases them, so the page is seen
    // while the analysis runs.
    const gates = [0, 1].map(() => {
      let open;
      const opened = new Promise((resolve) => (open = resolve));
      return { open, opened };
    });
    const releaseAll = () => gates.forEach((g) => g.open());
    before(async () => {
      fake = await startFakeProvider();
      fake.on('POST', CHAT, (request) => {
        const gate = gates[fake.requests.indexOf(request)];
        return (gate ? gate.opened : Promise.resolve()).then(() => recommendEveryCandidate(request));
      });
      server = await startServer({ ...makeAiScanHome(), args: fake.connectTo() });
      await setPrefs(server, OLLAMA_PREFS);
    });
    after(async () => {
      releaseAll();
      await server?.stop();
      await fake?.close();
    });

    it('fills from the background analysis, compares rules with AI and applies the merged list', async () => {
      await withPage(server.url, { locale }, async (b) => {
        const { page } = b;
        await scanFromPage(page);
        const thinking = page.locator('[data-testid=ai-card][data-status=thinking]');
        await thinking.waitFor();
        assert.equal(await text(thinking.getByTestId('ai-title')), T.thinkingTitle);
        assert.equal(await page.getByTestId('ai-apply').isDisabled(), true);
        assert.equal(await page.getByTestId('ai-pill').textContent(), T.thinkingPill);
        // The first batch began before the results appeared; the card still names it.
        const first = /分析当前分类「(.*?)」/.exec(promptOf(fake.requests[0]))[1];
        assert.equal(await text(thinking.getByTestId('ai-main')), T.thinking(first));
        gates[0].open();
        await waitUntil(() => fake.requests.length === 2);
        const second = /分析当前分类「(.*?)」/.exec(promptOf(fake.requests[1]))[1];
        await page.waitForFunction((want) => document.querySelector('[data-testid=ai-main]')?.textContent === want, T.thinking(second));
        gates[1].open();
        const card = page.locator('[data-testid=ai-card][data-status=ready]');
        await card.waitFor({ timeout: 60000 });

        const scanId = (await server.invoke('get_app_snapshot')).value.lastScan.scanId;
        const scan = (await server.invoke('get_scan_results', { scanId })).value;
        const ai = (await server.invoke('get_ai_analysis_result', { scanId })).value;
        assert.ok(ai, 'the native side kept the analysis');
        assert.ok(fake.requests.length > 0);
        const want = expected(scan, ai);
        assert.ok(want.extras.length > 0, 'the AI added a pick beyond the rules');

        assert.equal(await text(card.getByTestId('ai-title')), T.title);
        assert.equal(await text(page.getByTestId('ai-pill')), T.pill);
        assert.ok(
          (await text(card.getByTestId('ai-main'))).startsWith(T.main(want.merged.length, formatBytes(want.mergedSize), want.extras.length)),
          await text(card.getByTestId('ai-main')),
        );
        assert.equal(await text(card.getByTestId('ai-note')), T.note);
        assert.equal(await text(page.getByTestId('ai-apply')), T.apply(formatBytes(want.mergedSize)));
        await screenshot(page, `ai-card-real-${locale}`);
        assert.deepEqual(await seriousViolations(page), []);

        // The difference dialog: the rule baseline against the AI's additions.
        await page.getByTestId('ai-diff').click();
        const dialog = page.getByTestId('ai-diff-dialog');
        await dialog.waitFor();
        assert.ok((await text(dialog)).includes(T.dialogTitle));
        assert.ok((await text(dialog)).includes(`${formatBytes(want.safeSize)}${T.itemCount(want.ruleSafe.length)}`));
        assert.ok((await text(dialog)).includes(`${formatBytes(want.extraSize)}${T.itemCount(want.extras.length)}`));
        assert.deepEqual([...(await rowIds(dialog.getByTestId('diff-extras')))].sort(), [...want.extras].sort());
        assert.deepEqual([...(await rowIds(dialog.getByTestId('diff-rule')))].sort(), [...want.ruleSafe].sort());
        assert.deepEqual([...(await rowIds(dialog.getByTestId('diff-missing')))].sort(), [...want.notCovered].sort());
        await screenshot(page, `ai-diff-real-${locale}`);
        assert.deepEqual(await seriousViolations(page), []);
        await page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });

        // Applying selects the merged list, the AI's careful picks among them.
        await page.getByTestId('ai-apply').click();
        await page.waitForFunction((size) => document.querySelector('[data-testid=footer-size]')?.textContent === size, formatBytes(want.mergedSize));
        const extra = scan.categories.find((c) => c.items.some((i) => i.id === want.extras[0]));
        await page.locator(`[data-category="${extra.id}"] [role=button]`).first().click();
        assert.equal(await page.locator(`[data-item="${want.extras[0]}"]`).getAttribute('data-selected'), 'true');
        assert.deepEqual(b.consoleErrors, []);
      });
    });
  });
}

describe('AI card on a real scan when the provider cannot be reached', () => {
  let server;
  before(async () => {
    server = await startServer({ ...makeAiScanHome(), args: ['--test-connect-to', `localhost:11434:127.0.0.1:${await closedPort()}`] });
    await setPrefs(server, OLLAMA_PREFS);
  });
  after(async () => {
    await server?.stop();
  });

  it('falls back to the local rules with the native message', async () => {
    await withPage(server.url, { locale: 'en-US' }, async (b) => {
      const { page } = b;
      await scanFromPage(page);
      const card = page.locator('[data-testid=ai-card][data-status=fallback]');
      await card.waitFor({ timeout: 60000 });
      const scanId = (await server.invoke('get_app_snapshot')).value.lastScan.scanId;
      assert.equal((await server.invoke('get_ai_analysis_result', { scanId })).value, null);
      assert.equal(await text(card.getByTestId('ai-title')), 'Pel Local Suggestions');
      assert.ok(['AI 没有返回可用建议，继续使用本地规则。', 'AI returned no usable picks. Using local rules.'].includes(await text(card.getByTestId('ai-note'))));
      assert.equal(await page.getByTestId('ai-diff').isDisabled(), true);
      assert.ok((await text(page.getByTestId('ai-apply'))).startsWith('Restore defaults'));
    });
  });
});

/** From home through a category and Back: no control opens an earlier scan's results directly. */
async function openStoredResults(page) {
  await page.locator('[data-nav="overview"]').click();
  await page.locator('[data-testid=view-overview] button[data-category]').first().click();
  await page.getByTestId('category-back').click();
  await page.getByTestId('view-results').waitFor();
}

for (const locale of ['en-US', 'zh-CN']) {
  describe(`AI card when no analysis runs for the scan in ${locale}`, () => {
    const T = TEXTS[locale];
    let fake;
    let server;
    // The first answer of the second scan's analysis waits until the test releases it.
    let release;
    const released = new Promise((resolve) => (release = resolve));
    before(async () => {
      fake = await startFakeProvider();
      fake.on('GET', '/api/version', { version: '0.5.7' });
      fake.on('GET', '/api/tags', ollamaTags([{ name: 'qwen3:4b', size: 2500000000 }]));
      fake.on('POST', CHAT, (request) => released.then(() => recommendEveryCandidate(request)));
      // The built-in preferences: no usable provider when the first scan starts.
      server = await startServer({ ...makeAiScanHome(), args: fake.connectTo() });
    });
    after(async () => {
      release();
      await server?.stop();
      await fake?.close();
    });

    it('shows the local card for a scan whose provider was saved later, also after a reload, and thinks while one runs', async () => {
      await withPage(server.url, { locale }, async (b) => {
        const { page } = b;
        await scanFromPage(page);
        await page.locator('[data-testid=ai-card][data-status=unconfigured]').waitFor();

        // The settings view's Ollama detection saves the model: a provider is usable now.
        await page.locator('[data-nav="settings"]').click();
        await waitUntil(
          async () => (await server.invoke('get_prefs')).value.aiProviders.find((p) => p.id === 'ollama')?.model === 'qwen3:4b',
          'the detected model saved',
        );
        const local = async (what) => {
          await openStoredResults(page);
          const card = page.locator('[data-testid=ai-card][data-status=local]');
          await card.waitFor({ timeout: 10000 });
          assert.equal(await text(card.getByTestId('ai-title')), T.localTitle, what);
          assert.equal(await card.getByTestId('ai-note').count(), 0, what);
          assert.equal(await text(page.getByTestId('ai-pill')), T.localPill, what);
          assert.ok((await text(page.getByTestId('ai-apply'))).startsWith(T.restore), what);
          assert.equal(await page.getByTestId('ai-apply').isDisabled(), false, what);
        };
        await local('after the provider was saved');
        await screenshot(page, `ai-card-no-analysis-${locale}`);
        await page.reload();
        await page.getByTestId('view-overview').waitFor();
        await local('after a reload');
        assert.equal(fake.requests.filter((r) => r.path === CHAT).length, 0, 'no analysis ran');

        // A scan with the provider: its analysis runs and is held. After a reload the page
        // has seen none of its events; the native side says it runs, so the card waits.
        await scanFromPage(page);
        await page.locator('[data-testid=ai-card][data-status=thinking]').waitFor();
        await waitUntil(() => fake.requests.some((r) => r.path === CHAT), 'the first analysis request');
        await page.reload();
        await page.getByTestId('view-overview').waitFor();
        await openStoredResults(page);
        const thinking = page.locator('[data-testid=ai-card][data-status=thinking]');
        await thinking.waitFor();
        assert.equal(await text(thinking.getByTestId('ai-title')), T.thinkingTitle);
        assert.equal(await text(page.getByTestId('ai-pill')), T.thinkingPill);
        await screenshot(page, `ai-card-running-after-reload-${locale}`);
        release();
        await page.locator('[data-testid=ai-card][data-status=ready]').waitFor({ timeout: 60000 });
        assert.equal(await text(page.getByTestId('ai-title')), T.title);
        assert.deepEqual(b.consoleErrors, []);
      });
    });
  });
}
