// The AI tab of Settings in headless Chromium against the server, whose AI requests go
// to a fake provider: the fixed Ollama address through --test-connect-to, the cloud
// provider at the fake's own address. The server runs with its own keyring, so keys
// are saved as in the product.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { makeFixtureHome, screenshot, startServer } from '../lib/harness.js';
import { openAiReply, ollamaTags, startFakeProvider } from '../lib/fakeProvider.js';
import { callsOf } from '../lib/scanFixtures.js';
import { withPage } from '../lib/session.js';
import { settle, waitUntil } from '../lib/waits.js';

const KEY = 'sk-e2e-KEY-5f3a9d';

const TEXT = {
  'en-US': {
    running: 'Running',
    stopped: 'Stopped',
    detected: 'Detected 2 local models.',
    newProvider: 'New Provider',
    needsConfig: 'Needs config',
    ready: 'Ready to test',
    loaded: 'Loaded 2 models.',
    ollamaOk: 'Test succeeded: OK',
    testOk: 'Test succeeded: pong',
    emptyOk: 'Test succeeded: Test succeeded',
    notReady: 'Ollama unavailable: local rules continue.',
  },
  'zh-CN': {
    running: '运行中',
    stopped: '未运行',
    detected: '检测到 2 个本机模型。',
    newProvider: '新供应商',
    needsConfig: '待配置',
    ready: '可测试',
    loaded: '已获取 2 个模型。',
    ollamaOk: '测试成功：OK',
    testOk: '测试成功：pong',
    emptyOk: '测试成功：测试成功',
    notReady: 'Ollama 不可用时使用本地规则。',
  },
};

const APP_DATA = 'Library/Application Support/com.varlo.pellacor';

function filesText(dir) {
  let text = '';
  let entries = [];
  try {
    entries = readdirSync(dir);
  } catch {
    return text;
  }
  for (const name of entries) {
    const path = join(dir, name);
    text += statSync(path).isDirectory() ? filesText(path) : readFileSync(path, 'utf8');
  }
  return text;
}

/** Shows the AI tab of Settings from the overview. */
async function showAiTab(page) {
  await page.locator('[data-nav="settings"]').click();
  await page.locator('[data-tab="ai"]').click();
  await page.getByTestId('ai-tab').waitFor();
}

/** Waits until the stored preferences on disk pass `test` (the last save has landed). */
function savedPrefs(home, test, timeoutMs = 10000) {
  const file = join(home, APP_DATA, 'prefs.json');
  const read = () => {
    try {
      const prefs = JSON.parse(readFileSync(file, 'utf8'));
      return test(prefs) ? prefs : null;
    } catch {
      // Not written yet, or being replaced.
      return null;
    }
  };
  return waitUntil(read, `the expected preferences in ${file}`, timeoutMs);
}

const waitState = (page, state) =>
  page.waitForFunction((s) => document.querySelector('[data-testid=ollama-state]')?.dataset.state === s, state, { timeout: 10000 });

for (const locale of ['en-US', 'zh-CN']) {
  const text = TEXT[locale];
  describe(`AI settings in ${locale}`, () => {
    let fake;
    let server;
    before(async () => {
      fake = await startFakeProvider();
      fake.on('GET', '/api/version', { version: '0.5.7' });
      fake.on('GET', '/api/tags', ollamaTags([{ name: 'qwen3:4b', size: 2500000000 }, { name: 'llama3.2', size: 2000000000 }]));
      fake.on('POST', '/v1/chat/completions', openAiReply('{"message":"OK"}'));
      fake.on('GET', '/cloud/v1/models', { data: [{ id: 'm2', display_name: 'Model Two' }, { id: 'm1' }] });
      fake.on('POST', '/cloud/v1/chat/completions', openAiReply('pong'));
      server = await startServer({ ...makeFixtureHome(), args: fake.connectTo(), keyring: true });
    });
    after(async () => {
      await server?.stop();
      await fake?.close();
    });

    it('detects Ollama, adds, fills, fetches, tests, selects and deletes a provider; reloading shows what was saved', async () => {
      await withPage(server.url, { locale }, async ({ context, page }) => {
        const shot = (name) => screenshot(page, `ai-${name}-${locale}`);
        await showAiTab(page);
        // Detection: running with two models; the first (by name) becomes the Ollama model.
        await waitState(page, 'running');
        assert.equal(await page.getByTestId('ollama-state').textContent(), text.running);
        assert.equal(await page.getByTestId('ollama-info').textContent(), text.detected);
        const models = await page.getByTestId('ollama-models').locator('[role=option]').allTextContents();
        assert.deepEqual(models, ['llama3.2 · 1.9 GB', 'qwen3:4b · 2.3 GB']);
        assert.equal(await page.locator('[data-testid=ollama-models] [aria-selected=true]').textContent(), 'llama3.2 · 1.9 GB');
        for (const r of fake.requests) assert.equal(r.headers.host, 'localhost:11434');
        await shot('ollama-running');

        // The guide opens the fixed download page outside the app (answered here, never fetched).
        await context.route('https://ollama.com/**', (route) => route.fulfill({ status: 200, body: 'guide' }));
        const [popup] = await Promise.all([context.waitForEvent('page'), page.getByTestId('ollama-guide').click()]);
        await popup.waitForLoadState();
        assert.equal(popup.url(), 'https://ollama.com/download');
        await popup.close();

        await page.getByTestId('ollama-test').click();
        await page.waitForFunction((t) => document.querySelector('[data-testid=ollama-info]')?.textContent === t, text.ollamaOk);
        assert.deepEqual(await callsOf(page, 'test_ollama_model'), [{ model: 'llama3.2' }]);

        // A new provider, filled in; the key field is a password field.
        await page.getByTestId('provider-add').click();
        assert.equal(await page.getByTestId('provider-title').textContent(), text.newProvider);
        assert.equal(await page.getByTestId('provider-badge').textContent(), text.needsConfig);
        const form = page.getByTestId('provider-form');
        assert.equal(await form.locator('[data-field=apiKey]').getAttribute('type'), 'password');
        await form.locator('[data-field=name]').fill('Fake Cloud');
        await form.locator('[data-field=baseUrl]').fill(fake.url('/cloud/v1'));
        await form.locator('[data-field=apiKey]').fill(KEY);
        await page.getByTestId('provider-fetch').click();
        await page.getByTestId('provider-returned-models').waitFor();
        assert.deepEqual(await page.getByTestId('provider-returned-models').locator('option:not([disabled])').allTextContents(), ['m1', 'Model Two · m2']);
        assert.ok((await page.getByTestId('provider-alerts').textContent()).includes(text.loaded));
        await page.getByTestId('provider-returned-models').selectOption('m2');
        assert.equal(await form.locator('[data-field=model]').inputValue(), 'm2');
        assert.equal(await page.getByTestId('provider-badge').textContent(), text.ready);

        await page.getByTestId('provider-test').click();
        await page.getByTestId('provider-alerts').getByText(text.testOk, { exact: true }).waitFor();
        const tested = await callsOf(page, 'test_ai_provider');
        assert.equal(tested.length, 1);
        assert.deepEqual(Object.keys(tested[0].provider), ['id', 'name', 'baseUrl', 'apiKey', 'model']);
        assert.deepEqual({ ...tested[0].provider, id: 'x' }, { id: 'x', name: 'Fake Cloud', baseUrl: fake.url('/cloud/v1'), apiKey: KEY, model: 'm2' });
        const chat = fake.requests.filter((r) => r.path === '/cloud/v1/chat/completions');
        assert.equal(chat.length, 1);
        assert.equal(chat[0].headers.authorization, `Bearer ${KEY}`);
        await shot('provider-tested');

        // Saved at once: a reload shows the provider as filled in, and it can be selected.
        const newId = tested[0].provider.id;
        await savedPrefs(server.home, (prefs) => prefs.selectedAiProviderId === newId && prefs.aiProviders?.some((p) => p.id === newId && p.model === 'm2'));
        await page.reload();
        await page.getByTestId('view-overview').waitFor();
        await showAiTab(page);
        const item = page.locator(`.ai-provider-item[data-provider-id="${newId}"]`);
        await item.click();
        assert.equal(await item.getAttribute('aria-pressed'), 'true');
        assert.equal(await form.locator('[data-field=name]').inputValue(), 'Fake Cloud');
        assert.equal(await form.locator('[data-field=baseUrl]').inputValue(), fake.url('/cloud/v1'));
        assert.equal(await form.locator('[data-field=apiKey]').inputValue(), KEY);
        assert.equal(await form.locator('[data-field=model]').inputValue(), 'm2');
        assert.equal(await page.getByTestId('provider-title').textContent(), 'Fake Cloud');
        const stored = JSON.parse(readFileSync(join(server.home, APP_DATA, 'prefs.json'), 'utf8'));
        assert.equal(stored.selectedAiProviderId, newId);
        assert.equal(stored.aiProviders.find((p) => p.id === 'ollama').model, 'llama3.2');

        // The Ollama entry is read-only and cannot be deleted; the new one can.
        await page.locator('.ai-provider-item[data-provider-id="ollama"]').click();
        assert.equal(await form.locator('[data-field=baseUrl]').getAttribute('readonly'), '');
        assert.equal(await page.getByTestId('provider-delete').isDisabled(), true);
        await item.click();
        await page.getByTestId('provider-delete').click();
        await item.waitFor({ state: 'detached' });
        assert.equal(await page.locator('.ai-provider-item[aria-pressed=true]').getAttribute('data-provider-id'), 'ollama');
        await shot('provider-deleted');

        // The key reached no log line, no file of the data folder and no log call.
        const logged = JSON.stringify(await callsOf(page, 'log_frontend'));
        assert.ok(!logged.includes(KEY));
        assert.ok(!filesText(join(server.home, APP_DATA)).includes(KEY));
      });
    });

    it('saves nothing before the preferences answered, shows a stopped Ollama and an empty test message', async () => {
      // Detection finishes and an edit is made while get_prefs is held: neither saves.
      await withPage(server.url, { locale, canned: { get_prefs: { hold: true } } }, async ({ page }) => {
        await showAiTab(page);
        await waitState(page, 'running');
        await page.getByTestId('provider-add').click();
        await settle();
        assert.deepEqual(await callsOf(page, 'set_prefs'), []);
      });

      fake.off('GET', '/api/version');
      fake.on('POST', '/cloud/v1/chat/completions', openAiReply('{"message":""}'));
      await withPage(server.url, { locale }, async ({ page }) => {
        await showAiTab(page);
        await waitState(page, 'stopped');
        assert.equal(await page.getByTestId('ollama-state').textContent(), text.stopped);
        assert.equal(await page.getByTestId('ollama-info').textContent(), 'Ollama 未就绪');
        assert.ok((await page.getByTestId('ollama-section').textContent()).includes(text.notReady));
        await screenshot(page, `ai-ollama-stopped-${locale}`);
        await page.getByTestId('provider-add').click();
        const form = page.getByTestId('provider-form');
        await form.locator('[data-field=baseUrl]').fill(fake.url('/cloud/v1'));
        await form.locator('[data-field=apiKey]').fill(KEY);
        await form.locator('[data-field=model]').fill('m1');
        await page.getByTestId('provider-test').click();
        await page.getByTestId('provider-alerts').getByText(text.emptyOk, { exact: true }).waitFor();
      });
    });
  });
}
