// The assistant view in both languages. Against the native side with a fake provider
// (the local Ollama entry, reached through --test-connect-to): after a real scan of a
// fixture home a question is answered and the answer's Apply sets the results'
// selection; a failing provider, or none, still answers with the local plan; without a
// scan the native text shows. With canned answers: two open questions, answers in
// arrival order, the general failure text, and an Apply that passes over unknown and
// unremovable ids.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { cannedSnapshot } from '../lib/fixtures.js';
import { assertNothingLeaked, CHAT, OLLAMA_PREFS, setPrefs } from '../lib/aiScan.js';
import { seriousViolations } from '../lib/axe.js';
import { formatBytes, makeFixtureHome, screenshot, startServer, writeFixtureFile, writeSparseFile } from '../lib/harness.js';
import { openAiReply, startFakeProvider } from '../lib/fakeProvider.js';
import { callsOf, HOSTILE, lastScanOf, noAiPrefs, richScan, SCAN_ID, scanFromPage } from '../lib/scanFixtures.js';
import { openPage, serverForSuite } from '../lib/session.js';
import { animationsSettled } from '../lib/waits.js';

const MiB = 1024 ** 2;
// Candidates are named by their keys; the native side turns them back into ids.
const REPLY = {
  summary: 'Both caches can go.',
  recommendedItemIds: ['i0', 'i1'],
  riskWarnings: [HOSTILE, 'Second warning', 'Third warning'],
  reasoning: ['Caches are rebuilt.'],
  requiresUserReview: true,
  items: [{ itemId: 'i0', reason: 'Rebuilt on demand.' }],
};

const TEXTS = {
  'en-US': {
    welcome: "I'm Pel. Current findings:",
    welcomeHint: 'Try asking a specific question, like "Help me free 20 GB"',
    prompts: ['Help me free 20 GB', 'Which developer files are safe to delete?', 'Large files untouched this month', 'Explain "app leftovers"'],
    apply: 'Apply to Results selection',
    reviewHint: 'Needs review; nothing is deleted automatically.',
    failure: 'Smart analysis failed. Scan or check AI config.',
    failureHint: 'Scan first to generate recommendations.',
    safe: 'Safe to clean',
  },
  'zh-CN': {
    welcome: '我是 Pel。当前有这些发现：',
    welcomeHint: '试试问我具体的问题，比如 "帮我清出 20 GB"',
    prompts: ['帮我清出 20 GB', '哪些是开发相关的可以删？', '这个月没动过的大文件', '解释一下"应用残留"'],
    apply: '应用到结果页选择',
    reviewHint: '含需确认项目，不会自动删除。',
    failure: '智能分析失败。先扫描或检查 AI 配置。',
    failureHint: '扫描后生成推荐计划。',
    safe: '可放心删',
  },
};

function makeHome() {
  const fixture = makeFixtureHome();
  writeFixtureFile(fixture.home, 'Library/Caches/com.example.Weather/cache.db', 3 * MiB);
  writeFixtureFile(fixture.home, 'Library/Caches/com.example.Notes/blob', 2 * MiB);
  writeSparseFile(fixture.home, 'Movies/holiday.mov', 800 * MiB);
  return fixture;
}

/** A fresh page on the server's home view; canned answers in place offer the route hook. */
const openHome = (url, locale) => openPage(url, { locale, canned: {} });

const route = (page, view) => page.evaluate((v) => window.__PELLACOR_ROUTE__(v), view);
const messages = (page) => page.getByTestId('assistant-message');
const lastAnswer = (page) => page.locator('[data-testid=assistant-message][data-role=ai]').last();

async function openAssistant(page) {
  await route(page, 'assistant');
  await page.getByTestId('view-assistant').waitFor();
}

/** Waits until the conversation holds `count` messages and no request is open. */
async function settled(page, count) {
  await page.locator(`[data-testid=view-assistant][data-thinking=false]`).waitFor({ timeout: 30000 });
  await page.waitForFunction((n) => document.querySelectorAll('[data-testid=assistant-message]').length === n, count);
}

const selectedItems = (page) =>
  page.locator('[data-item][data-selected="true"]').evaluateAll((rows) => rows.map((r) => r.dataset.item).sort());

/** Opens every category block of the results, so each item row is drawn. */
async function expandAll(page) {
  const blocks = page.locator('[data-testid=category-block]');
  const ids = await blocks.evaluateAll((all) => all.map((b) => b.dataset.category));
  for (const id of ids) {
    const block = page.locator(`[data-testid=category-block][data-category="${id}"]`);
    if ((await block.getAttribute('data-expanded')) === 'false') await block.locator('[role=button]').first().click();
  }
}

for (const locale of ['en-US', 'zh-CN']) {
  const T = TEXTS[locale];

  describe(`assistant against the native side in ${locale}`, () => {
    let fake;
    let fixture;
    let server;
    before(async () => {
      fake = await startFakeProvider();
      fake.on('POST', CHAT, openAiReply(JSON.stringify(REPLY)));
      fixture = makeHome();
      server = await startServer({ ...fixture, args: fake.connectTo() });
      await setPrefs(server, OLLAMA_PREFS);
    });
    after(async () => {
      await server?.stop();
      await fake?.close();
    });

    it('answers a chip after a real scan, and Apply sets the results selection', async () => {
      const b = await openHome(server.url, locale);
      try {
        const { page } = b;
        await scanFromPage(page);
        const scan = (await server.invoke('get_scan_results')).value;
        const notes = scan.categories.flatMap((c) => c.items).find((i) => i.name === 'com.example.Notes');

        // A hand-made change the assistant's Apply will replace.
        await expandAll(page);
        await page.locator(`[data-item="${notes.id}"] .check`).click();
        assert.ok(!(await selectedItems(page)).includes(notes.id));

        await openAssistant(page);
        const welcome = messages(page).first();
        assert.ok((await welcome.textContent()).startsWith(T.welcome));
        assert.equal(await welcome.getByTestId('assistant-row').count(), 3);
        assert.equal(await welcome.getByTestId('assistant-hint').textContent(), T.welcomeHint);
        assert.deepEqual(await page.getByTestId('assistant-prompt').allTextContents(), T.prompts);

        // Blanks are not a question.
        await page.getByTestId('assistant-input').fill('   ');
        await page.getByTestId('assistant-input').press('Enter');
        await page.getByTestId('assistant-send').click();
        assert.equal(await messages(page).count(), 1);
        assert.deepEqual(await callsOf(page, 'analyze_scan_with_ai'), []);

        const sentBefore = fake.requests.length;
        await page.getByTestId('assistant-prompt').first().click();
        await settled(page, 3);
        assert.deepEqual(await callsOf(page, 'analyze_scan_with_ai'), [{ request: { message: T.prompts[0], scanId: scan.scanId } }]);
        assert.equal(await messages(page).nth(1).textContent(), T.prompts[0]);
        assert.equal(await messages(page).nth(1).getAttribute('data-role'), 'user');

        // The provider was asked once, with the question and without paths or ids.
        const asked = fake.requests.slice(sentBefore);
        assert.equal(asked.length, 1);
        assert.ok(asked[0].body.includes(T.prompts[0].replaceAll('"', '')));
        assertNothingLeaked(asked, fixture.home, scan.categories.flatMap((c) => c.items));

        // The answer as the native side gives it, drawn as text.
        const expected = (await server.invoke('analyze_scan_with_ai', { request: { message: T.prompts[0], scanId: scan.scanId } })).value;
        const answer = lastAnswer(page);
        assert.equal(await answer.getAttribute('data-error'), 'false');
        assert.equal(await answer.locator('p').first().textContent(), expected.summary);
        assert.deepEqual(
          await answer.getByTestId('assistant-row').allTextContents(),
          expected.items.map((i) => `${i.label}${formatBytes(i.size)}${T.safe}`),
        );
        assert.equal(await answer.getByTestId('assistant-note').textContent(), `${HOSTILE} Second warning`);
        assert.equal(await answer.getByTestId('assistant-hint').textContent(), T.reviewHint);
        assert.equal(await answer.getByTestId('assistant-apply').textContent(), T.apply);
        assert.equal(await page.locator('img').count(), 0, 'no markup from the answer');
        assert.deepEqual(b.dialogs, []);

        await animationsSettled(page);
        await screenshot(page, `assistant-answer-${locale}-light`);
        assert.deepEqual(await seriousViolations(page), []);
        await page.emulateMedia({ colorScheme: 'dark' });
        await page.waitForFunction(() => document.documentElement.classList.contains('dark'));
        await animationsSettled(page);
        await screenshot(page, `assistant-answer-${locale}-dark`);
        assert.deepEqual(await seriousViolations(page), []);
        await page.emulateMedia({ colorScheme: 'light' });

        // Apply: exactly the answer's ids are selected, and the results show them.
        await answer.getByTestId('assistant-apply').click();
        await page.getByTestId('view-results').waitFor();
        await expandAll(page);
        assert.deepEqual(await selectedItems(page), [...expected.recommendedItemIds].sort());
        assert.ok((await selectedItems(page)).includes(notes.id));
      } finally {
        await b.close();
      }
    });

    it('answers with the local plan when the provider fails, and without a usable provider', async () => {
      fake.on('POST', CHAT, { error: { message: 'model exploded' } }, 500);
      const b = await openHome(server.url, locale);
      try {
        const { page } = b;
        await openAssistant(page);
        // The same question each time: the local plan it gets is known.
        const question = 'free 1 GB please';
        const local = (await server.invoke('analyze_scan_with_ai', { request: { message: question, scanId: null } })).value;
        const asked = async (count) => {
          await page.getByTestId('assistant-input').fill(question);
          await page.getByTestId('assistant-input').press('Enter');
          assert.equal(await page.getByTestId('assistant-input').inputValue(), '');
          await settled(page, count);
          const answer = lastAnswer(page);
          assert.equal(await answer.getAttribute('data-error'), 'false');
          assert.equal(await answer.locator('p').first().textContent(), local.summary);
          assert.equal(await answer.getByTestId('assistant-note').textContent(), [...local.riskWarnings, ...local.reasoning].slice(0, 2).join(' '));
          assert.ok(!(await answer.textContent()).includes('model exploded'));
        };
        await asked(3);

        // No usable provider: nothing leaves for one, and the same local plan answers.
        await setPrefs(server, { ...OLLAMA_PREFS, aiProviders: [{ ...OLLAMA_PREFS.aiProviders[0], model: '' }] });
        const sent = fake.requests.length;
        await asked(5);
        assert.equal(fake.requests.length, sent);
      } finally {
        fake.on('POST', CHAT, openAiReply(JSON.stringify(REPLY)));
        await setPrefs(server, OLLAMA_PREFS);
        await b.close();
      }
    });

    it('shows the native text and the failure hint before any scan', async () => {
      const empty = await startServer();
      const b = await openHome(empty.url, locale);
      try {
        const { page } = b;
        await openAssistant(page);
        await page.getByTestId('assistant-prompt').nth(2).click();
        await settled(page, 3);
        assert.deepEqual(await callsOf(page, 'analyze_scan_with_ai'), [{ request: { message: T.prompts[2], scanId: null } }]);
        const answer = lastAnswer(page);
        assert.equal(await answer.getAttribute('data-error'), 'true');
        assert.equal(await answer.locator('p').first().textContent(), '请先运行智能扫描，再进行智能分析');
        assert.equal(await answer.getByTestId('assistant-hint').textContent(), T.failureHint);
        assert.equal(await answer.getByTestId('assistant-apply').count(), 0);
      } finally {
        await b.close();
        await empty.stop();
      }
    });
  });

  describe(`assistant with canned answers in ${locale}`, () => {
    const suite = serverForSuite();

    it('keeps sending while answers are open, appends them as they arrive, and shows failures', async () => {
      const { server } = suite;
      const scan = richScan();
      const b = await openPage(server.url, {
        locale,
        canned: {
          log_frontend: { value: null },
          get_app_snapshot: { value: cannedSnapshot({ lastScan: lastScanOf(scan.result) }) },
          get_scan_results: { value: scan.result },
          get_prefs: { value: noAiPrefs },
        },
      });
      try {
        const { page } = b;
        await page.locator('[data-category="system-cache"]').first().waitFor();
        // Each question waits until the test answers it.
        await page.evaluate(() => {
          window.__OPEN__ = [];
          window.__PELLACOR_CANNED__.analyze_scan_with_ai = () => new Promise((resolve, reject) => window.__OPEN__.push({ resolve, reject }));
        });
        await openAssistant(page);
        // A double click sends once: the first click empties the input.
        await page.getByTestId('assistant-input').fill('first');
        await page.getByTestId('assistant-send').dblclick();
        await page.getByTestId('assistant-input').fill('second');
        await page.getByTestId('assistant-input').press('Enter');
        await page.getByTestId('assistant-thinking').waitFor();
        assert.deepEqual(await callsOf(page, 'analyze_scan_with_ai'), [
          { request: { message: 'first', scanId: SCAN_ID } },
          { request: { message: 'second', scanId: SCAN_ID } },
        ]);

        // The second answer comes first: ten items, no warnings, three reasoning lines.
        // Its ids: one the scan does not hold, one of an unremovable item, one that can go.
        const allItems = scan.result.categories.flatMap((c) => c.items);
        const locked = allItems.find((i) => i.removable === false).id;
        const spotify = allItems.find((i) => i.app === 'Spotify').id;
        const items = Array.from({ length: 10 }, (_, i) => ({ itemId: `gone-${i}`, label: `item ${i}`, size: 1024, safety: 'safe', reason: '' }));
        await page.evaluate(
          (answer) => window.__OPEN__[1].resolve(answer),
          { summary: 'ten', items, recommendedItemIds: ['gone-0', locked, spotify], riskWarnings: [], reasoning: ['r1', 'r2', 'r3'], excludedItemIds: [], targetFreedBytes: 0, requiresUserReview: false },
        );
        await page.waitForFunction(() => document.querySelectorAll('[data-testid=assistant-message]').length === 4);
        assert.equal(await page.locator('[data-testid=view-assistant]').getAttribute('data-thinking'), 'true');
        const ten = messages(page).nth(3);
        assert.equal(await ten.getByTestId('assistant-row').count(), 8);
        assert.equal(await ten.getByTestId('assistant-note').textContent(), 'r1 r2');
        assert.equal(await ten.getByTestId('assistant-hint').count(), 0);

        // The first fails without a text of its own.
        await page.evaluate(() => window.__OPEN__[0].reject(''));
        await settled(page, 5);
        const failed = lastAnswer(page);
        assert.equal(await failed.getAttribute('data-error'), 'true');
        assert.equal(await failed.locator('p').first().textContent(), T.failure);
        assert.equal(await failed.getByTestId('assistant-hint').textContent(), T.failureHint);
        assert.equal(await page.getByTestId('assistant-thinking').count(), 0);
        assert.deepEqual(await seriousViolations(page), []);

        // Apply selects exactly what can be selected: neither the unknown id nor the unremovable item.
        await ten.getByTestId('assistant-apply').click();
        await page.getByTestId('view-results').waitFor();
        await expandAll(page);
        assert.deepEqual(await selectedItems(page), [spotify]);
      } finally {
        await b.close();
      }
    });
  });
}
