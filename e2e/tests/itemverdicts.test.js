// AI verdicts on single items against the real native side and a fake provider (the
// local Ollama entry, reached through --test-connect-to): the item dialog of a scan item
// and of a one-click item shows the provider's verdict and sends a rating; a second
// request is answered from memory; request bodies carry no item id or path.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { makeFixtureHome, startServer, writeFixtureFile } from '../lib/harness.js';
import { openAiReply, startFakeProvider } from '../lib/fakeProvider.js';
import { callsOf, scanFromPage } from '../lib/scanFixtures.js';
import { withPage } from '../lib/session.js';

const CHAT = '/v1/chat/completions';
const VERDICT = {
  summary: 'Nothing alarming.',
  recommendation: 'safe-to-clean',
  confidence: 95,
  reasons: ['Rebuilt on demand.'],
  warnings: [],
  privacyNote: 'Only the summary and meta were used.',
};
const PREFS = {
  aiProviders: [{ id: 'ollama', name: 'Ollama', baseUrl: 'http://localhost:11434/v1', apiKey: 'ollama', model: 'qwen3:4b' }],
  selectedAiProviderId: 'ollama',
};

function makeHome() {
  const fixture = makeFixtureHome();
  const { home } = fixture;
  writeFixtureFile(home, 'Library/Caches/com.example.Weather/cache.db', 600 * 1024);
  writeFixtureFile(home, 'Library/Caches/SomeApp/blob.bin', 600 * 1024);
  writeFixtureFile(home, 'Library/Logs/app.log', 40 * 1024);
  writeFixtureFile(home, 'Downloads/Setup.dmg', 90 * 1024);
  return fixture;
}

/** Requests for a verdict on one item (the scan's background analysis sends others). */
const verdictRequests = (fake) => fake.requests.filter((r) => r.body.includes('单项危险信号复核器'));

/** No item id, no path, no folder name of the fixture home in any request body. */
function assertNothingLeaked(requests, home, ids) {
  for (const r of requests) {
    assert.ok(!r.body.includes(home), 'the home folder is not sent');
    assert.ok(!r.body.includes('/Library/Caches/'), 'no path is sent');
    for (const id of ids) assert.ok(!r.body.includes(id), `the item id ${id} is not sent`);
  }
}

/** Rates the verdict "useful"; the native side keeps it, so the summary grows by one. */
async function rate(page, server) {
  const before = (await server.invoke('get_ai_feedback_summary')).value.sampleSize;
  const bar = page.getByTestId('item-feedback');
  await bar.locator('[data-rating=useful]').click();
  await page.locator('[data-testid=item-feedback][data-state=saved]').waitFor();
  const sent = await callsOf(page, 'record_ai_feedback');
  assert.equal(sent.length, 1);
  assert.equal(sent[0].request.rating, 'useful');
  assert.equal(sent[0].request.source, 'ai');
  assert.equal(sent[0].request.recommendation, 'safe-to-clean');
  assert.equal((await server.invoke('get_ai_feedback_summary')).value.sampleSize, before + 1);
  return sent[0].request;
}

describe('AI item verdicts with a provider', () => {
  let fake;
  let fixture;
  let server;
  before(async () => {
    fake = await startFakeProvider();
    fake.on('POST', CHAT, openAiReply(JSON.stringify(VERDICT)));
    fixture = makeHome();
    server = await startServer({ ...fixture, args: fake.connectTo() });
    const defaults = (await server.invoke('get_prefs')).value;
    const saved = await server.invoke('set_prefs', { prefs: { ...defaults, ...PREFS } });
    assert.ok(saved.ok, JSON.stringify(saved));
  });
  after(async () => {
    await server?.stop();
    await fake?.close();
  });

  it('a scan item: the dialog shows the verdict and sends a rating; the second request sends nothing', async () => {
    await withPage(server.url, { canned: {} }, async (b) => {
      const { page } = b;
      await scanFromPage(page);
      const scan = (await server.invoke('get_scan_results')).value;
      const plain = (i) => i.safety === 'safe' && i.removable && i.requiresConfirmation !== true;
      const category = scan.categories.find((c) => c.items.some(plain));
      const item = category.items.find(plain);
      await page.locator('[data-testid=ai-card][data-status=ready]').waitFor({ timeout: 30000 });
      const before = verdictRequests(fake).length;

      await page.locator(`[data-category="${category.id}"] [role=button]`).first().click();
      await page.locator(`[data-item="${item.id}"] [data-action=ai]`).click();
      const verdict = page.locator('[data-testid=item-verdict][data-source=ai]');
      await verdict.waitFor({ timeout: 30000 });
      const shown = await verdict.textContent();
      for (const part of [VERDICT.summary, VERDICT.reasons[0], VERDICT.privacyNote, '95']) assert.ok(shown.includes(part), part);
      assert.equal(verdictRequests(fake).length, before + 1);
      const sent = await rate(page, server);
      assert.equal(sent.itemId, item.id);

      // Answered from memory: the same verdict, nothing sent.
      const again = await server.invoke('analyze_clean_item_with_ai', { request: { scanId: scan.scanId, itemId: item.id } });
      assert.equal(again.value.summary, VERDICT.summary);
      const cached = await server.invoke('get_ai_item_analysis_result', { scanId: scan.scanId, itemId: item.id });
      assert.deepEqual(cached.value, again.value);
      assert.equal(verdictRequests(fake).length, before + 1);
      assertNothingLeaked(fake.requests, fixture.home, [item.id]);
    });
  });

  it('a one-click item: the dialog shows the verdict and sends a rating; guarded items stay bounded', async () => {
    await withPage(server.url, { canned: {} }, async (b) => {
      const { page } = b;
      await page.locator('[data-nav="presets"]').click();
      await page.getByTestId('presets-start').click();
      await page.locator('[data-testid=view-presets][data-screen=plan][data-planning=false]').waitFor({ timeout: 60000 });
      // The plan is rebuilt from the same files, so the ids match the page's plan.
      const plan = (await server.invoke('plan_deep_clean')).value;
      const items = plan.groups.flatMap((g) => g.items.map((i) => ({ ...i, group: g.id })));
      const open = items.find((i) => !i.protected && i.risk !== 'risky' && !i.requiresConfirmation);
      await page.locator(`[data-group="${open.group}"] [role=button]`).first().click();
      await page.locator(`[data-item="${open.id}"] [data-action=ai]`).click();
      const verdict = page.locator('[data-testid=item-verdict][data-source=ai]');
      await verdict.waitFor({ timeout: 30000 });
      assert.ok((await verdict.textContent()).includes(VERDICT.summary));
      // The rating of the first test reached this prompt.
      const prompt = JSON.parse(verdictRequests(fake).at(-1).body).messages.at(-1).content;
      assert.ok(prompt.includes('"userFeedback":{"enabled":true,'), 'the feedback summary is sent');
      const sent = await rate(page, server);
      assert.equal(sent.itemId, open.id);

      // A provider's "safe-to-clean" never stands for an item the rules guard.
      const guardedItems = items.filter((i) => i.protected || i.risk === 'risky' || i.requiresConfirmation);
      assert.ok(guardedItems.length > 0, 'the plan holds a guarded item');
      for (const guarded of guardedItems) {
        const answer = await server.invoke('analyze_deep_clean_item_with_ai', { request: { planId: plan.id, itemId: guarded.id } });
        assert.ok(answer.ok, JSON.stringify(answer));
        assert.notEqual(answer.value.recommendation, 'safe-to-clean');
        assert.equal(answer.value.warnings.at(-1), 'AI 不能把保护、高风险或需确认项目升级为安全项。');
      }
      assertNothingLeaked(fake.requests, fixture.home, items.map((i) => i.id));
    });
  });

  it('without a usable provider: the error text, and nothing is cached', async () => {
    const defaults = (await server.invoke('get_prefs')).value;
    await server.invoke('set_prefs', { prefs: { ...defaults, aiProviders: [{ ...PREFS.aiProviders[0], model: '' }] } });
    const plan = (await server.invoke('plan_deep_clean')).value;
    const item = plan.groups[0].items[0];
    const answer = await server.invoke('analyze_deep_clean_item_with_ai', { request: { planId: plan.id, itemId: item.id } });
    assert.equal(answer.error, '未配置可用 AI Provider，请先在设置里配置模型。');
    const cached = await server.invoke('get_deep_clean_item_analysis_result', { planId: plan.id, itemId: item.id });
    assert.equal(cached.value, null);
  });
});
