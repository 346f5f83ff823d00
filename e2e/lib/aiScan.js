// What the tests of the scan's background AI analysis share: a home whose scan finds
// several categories, the local Ollama entry as the only provider, a fake reply built
// from the prompt it answers, and checks on what left for the provider.
import assert from 'node:assert/strict';
import { createServer } from 'node:net';
import { backdate, makeFixtureHome, writeFixtureFile, writeSparseFile } from './harness.js';
import { openAiReply } from './fakeProvider.js';
import { waitUntil } from './waits.js';

const MiB = 1024 ** 2;

export const CHAT = '/v1/chat/completions';
export const SCAN_INSTRUCTION_START = '你是 Pellacor Tarnel 的本机磁盘清理分析器。';
export const PROGRESS_KEYS = ['scanId', 'status', 'categoryId', 'categoryLabel', 'completedBatches', 'totalBatches', 'result', 'message'];
export const AI_WARNING = 'AI: <b>check</b> the large files first';

/** Preferences whose only usable provider is the local Ollama entry (the fake, through --test-connect-to). */
export const OLLAMA_PREFS = {
  aiProviders: [{ id: 'ollama', name: 'Ollama', baseUrl: 'http://localhost:11434/v1', apiKey: 'ollama', model: 'qwen3:4b' }],
  selectedAiProviderId: 'ollama',
};

/** Caches, an application's cache, a large old file, a developer folder and a leftover. */
export function makeAiScanHome() {
  const fixture = makeFixtureHome();
  const { home } = fixture;
  // A large file is measured by its length, so a sparse one costs no disk space.
  writeFixtureFile(home, 'Library/Caches/com.example.Weather/cache.db', 3 * MiB);
  writeFixtureFile(home, 'Library/Caches/com.example.Maps/tiles.bin', 2 * MiB);
  writeFixtureFile(home, 'Library/Application Support/Slack/Cache/data_0', 2 * MiB);
  backdate(writeSparseFile(home, 'Movies/trip.mov', 700 * MiB), 120);
  writeFixtureFile(home, 'Documents/app/node_modules/is-odd/index.js', 200 * 1024);
  backdate(writeSparseFile(home, 'Library/Application Support/RetiredTool/data.bin', 30 * MiB), 200);
  return fixture;
}

/** The user message of a recorded chat request, without the Ollama entry's "/no_think" line. */
export function promptOf(request) {
  const content = JSON.parse(request.body).messages.at(-1).content;
  return content.replace(/^\/no_think\n/, '');
}

/** The JSON payload after the instruction text. */
export function payloadOf(request) {
  const prompt = promptOf(request);
  return JSON.parse(prompt.slice(prompt.indexOf('\n\n') + 2));
}

/** A reply that recommends every candidate of the batch and adds a warning. */
export function recommendEveryCandidate(request) {
  const keys = payloadOf(request).candidateItems.map((c) => c.k);
  return openAiReply(
    JSON.stringify({ summary: 'ok', recommendedItemIds: keys, riskWarnings: [AI_WARNING], reasoning: ['Sorted by age.'], requiresUserReview: false }),
  );
}

/** No item id, item path, home folder text or "~/" in any request. */
export function assertNothingLeaked(requests, home, items) {
  assert.ok(requests.length > 0);
  for (const request of requests) {
    for (const text of [request.body, promptOf(request)]) {
      assert.ok(!text.includes(home), 'the home folder is not sent');
      assert.ok(!text.includes('~/'), 'no home-relative path is sent');
      for (const item of items) {
        assert.ok(!text.includes(item.id), `the item id ${item.id} is not sent`);
        assert.ok(!text.includes(item.path), `the path ${item.path} is not sent`);
      }
    }
  }
}

/** A loopback port nobody listens on. */
export async function closedPort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

/** Resolves with the first recorded event of `name` that satisfies `test`. */
export function waitForEvent(events, name, test = () => true) {
  return waitUntil(() => events.of(name).find(test), `a "${name}" event`);
}

/** Sets the preferences from the defaults plus `change`; asserts they were saved. */
export async function setPrefs(server, change) {
  const defaults = (await server.invoke('get_prefs')).value;
  const saved = await server.invoke('set_prefs', { prefs: { ...defaults, ...change } });
  assert.ok(saved.ok, JSON.stringify(saved));
}
