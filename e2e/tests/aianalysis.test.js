// The scan's background AI analysis through the server, with the fake provider as the
// local Ollama entry: each category the scan found something in is one batch, announced
// by "ai-analysis-progress"; the merged result is kept (memory and scan-ai-{id}.json)
// before "finished"; each batch's prompt carries the feedback kept so far. An
// unreachable provider falls back and keeps nothing; without a usable provider nothing
// is sent and nothing announced. A cloud provider's key travels only in its header.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startServer } from '../lib/harness.js';
import { startFakeProvider } from '../lib/fakeProvider.js';
import { recordServerEvents } from '../lib/scanFixtures.js';
import {
  AI_WARNING,
  CHAT,
  OLLAMA_PREFS,
  PROGRESS_KEYS,
  SCAN_INSTRUCTION_START,
  assertNothingLeaked,
  closedPort,
  makeAiScanHome,
  payloadOf,
  promptOf,
  recommendEveryCandidate,
  setPrefs,
  waitForEvent,
} from '../lib/aiScan.js';

const scanAiFile = (home, scanId) => join(home, 'Library/Application Support/com.varlo.pellacor', `scan-ai-${scanId}.json`);

/** Starts a scan and resolves with its finished result. */
async function scan(server, events) {
  const started = await server.invoke('start_scan');
  assert.ok(started.ok, JSON.stringify(started));
  const { scanId } = started.value;
  return waitForEvent(events, 'scan-finished', (r) => r.scanId === scanId);
}

const progressOf = (events, scanId) => events.of('ai-analysis-progress').filter((e) => e.scanId === scanId);
const nonEmpty = (result) => result.categories.filter((c) => c.items.length > 0);

/**
 * The steps of the batches: "analyzing" and "batch-finished" for each category with
 * items, in the order the scanner built them (not the result's order). Answers the
 * categories in that order.
 */
function assertBatchSteps(progress, result) {
  const byId = new Map(nonEmpty(result).map((c) => [c.id, c]));
  const order = progress.filter((e) => e.status === 'analyzing').map((e) => e.categoryId);
  assert.deepEqual([...order].sort(), [...byId.keys()].sort());
  const categories = order.map((id) => byId.get(id));
  categories.forEach((category, i) => {
    const [analyzing, finished] = progress.slice(2 * i, 2 * i + 2);
    assert.deepEqual(analyzing, {
      scanId: analyzing.scanId,
      status: 'analyzing',
      categoryId: category.id,
      categoryLabel: category.label,
      completedBatches: i,
      totalBatches: null,
      result: null,
      message: `正在分析「${category.label}」`,
    });
    assert.deepEqual(finished, { ...analyzing, status: 'batch-finished', completedBatches: i + 1, message: `已完成「${category.label}」AI 分析` });
  });
  for (const event of progress) assert.deepEqual(Object.keys(event), PROGRESS_KEYS);
  return categories;
}

describe('background AI analysis with the fake provider', () => {
  let fake;
  let fixture;
  let server;
  let events;
  let quietScanId;
  // Whether the result file existed at the moment each "finished" event arrived.
  const fileAtFinished = new Map();
  before(async () => {
    fake = await startFakeProvider();
    fake.on('POST', CHAT, recommendEveryCandidate);
    fixture = makeAiScanHome();
    server = await startServer({ ...fixture, args: fake.connectTo() });
    events = recordServerEvents(server, (name, payload) => {
      if (name === 'ai-analysis-progress' && payload.status === 'finished') {
        fileAtFinished.set(payload.scanId, existsSync(scanAiFile(fixture.home, payload.scanId)));
      }
    });
    await events.ready;
  });
  after(async () => {
    events?.stop();
    await server?.stop();
    await fake?.close();
  });

  it('without a usable provider a scan sends nothing and announces nothing', async () => {
    // The defaults hold no provider with a model.
    const result = await scan(server, events);
    quietScanId = result.scanId;
    assert.ok(nonEmpty(result).length > 0);
    assert.equal(fake.requests.length, 0);
    assert.deepEqual(events.of('ai-analysis-progress'), []);
    assert.equal((await server.invoke('get_ai_analysis_result', { scanId: quietScanId })).value, null);
  });

  it('analyses each category that found something and keeps the result before "finished"', async () => {
    await setPrefs(server, OLLAMA_PREFS);
    const result = await scan(server, events);
    assert.ok(nonEmpty(result).length >= 3, `categories: ${result.categories.map((c) => c.id)}`);
    const finished = await waitForEvent(events, 'ai-analysis-progress', (e) => e.scanId === result.scanId && e.status === 'finished');

    const progress = progressOf(events, result.scanId);
    assert.equal(progress.length, 2 * nonEmpty(result).length + 1);
    const categories = assertBatchSteps(progress, result);
    assert.equal(finished, progress.at(-1));
    assert.equal(finished.categoryId, null);
    assert.equal(finished.categoryLabel, null);
    assert.equal(finished.completedBatches, categories.length);
    assert.equal(finished.totalBatches, categories.length);
    assert.equal(finished.message, 'AI 分批建议已生成');

    // One request per batch, each about its own category.
    const requests = fake.requests.filter((r) => r.path === CHAT);
    assert.equal(requests.length, categories.length);
    requests.forEach((request, i) => {
      assert.ok(promptOf(request).startsWith(`${SCAN_INSTRUCTION_START}`));
      const payload = payloadOf(request);
      assert.equal(payload.userMessage, `扫描过程中分析当前分类「${categories[i].label}」。只给这个分类生成轻量默认清理建议。`);
      assert.deepEqual(payload.scan.categories.map((c) => c.id), [categories[i].id]);
    });
    assertNothingLeaked(requests, fixture.home, result.categories.flatMap((c) => c.items));

    // The merged result: every batch's picks (the large file's careful one among them),
    // each warning once, the merged summary; kept in memory and in the file before the event.
    const merged = finished.result;
    const items = new Map(result.categories.flatMap((c) => c.items).map((i) => [i.id, i]));
    assert.ok(merged.recommendedItemIds.length > 0);
    for (const id of merged.recommendedItemIds) assert.ok(items.has(id), id);
    assert.ok(merged.recommendedItemIds.some((id) => items.get(id).safety === 'careful'), 'an AI pick beyond the rules');
    assert.deepEqual(merged.riskWarnings, [AI_WARNING]);
    assert.ok(merged.summary.startsWith(`AI 已按分类分批分析完成，推荐优先处理 ${merged.recommendedItemIds.length} 个项目，预计释放 `), merged.summary);
    assert.equal(fileAtFinished.get(result.scanId), true, 'scan-ai file written before "finished"');
    assert.deepEqual(JSON.parse(readFileSync(scanAiFile(fixture.home, result.scanId), 'utf8')), merged);
    assert.deepEqual((await server.invoke('get_ai_analysis_result', { scanId: result.scanId })).value, merged);

    // The scan without a provider never got a worker, not even later.
    assert.deepEqual(progressOf(events, quietScanId), []);
    assert.equal(existsSync(scanAiFile(fixture.home, quietScanId)), false);
  });
  it('loads the feedback anew for every batch: a rating during the scan reaches the next batch', async () => {
    // The first batch's answer waits until the rating is kept.
    let release;
    const rated = new Promise((resolve) => (release = resolve));
    const first = fake.requests.length;
    fake.on('POST', CHAT, (request) => (fake.requests.indexOf(request) === first ? rated : Promise.resolve()).then(() => recommendEveryCandidate(request)));
    try {
      const started = (await server.invoke('start_scan')).value;
      await waitForEvent(events, 'ai-analysis-progress', (e) => e.scanId === started.scanId && e.status === 'analyzing');
      const before = (await server.invoke('get_ai_feedback_summary')).value.sampleSize;
      const saved = await server.invoke('record_ai_feedback', {
        request: { scope: 'scan', targetType: 'scan', targetId: started.scanId, rating: 'too-aggressive', source: 'ai', scanId: started.scanId },
      });
      assert.ok(saved.ok, JSON.stringify(saved));
      release();
      await waitForEvent(events, 'ai-analysis-progress', (e) => e.scanId === started.scanId && e.status === 'finished');
      const sent = fake.requests.slice(first).map((r) => payloadOf(r).userFeedback);
      assert.ok(sent.length >= 2);
      assert.deepEqual(
        sent.map((f) => [f.enabled, f.summary.sampleSize]),
        [[before > 0, before], ...sent.slice(1).map(() => [true, before + 1])],
      );
    } finally {
      release();
      fake.on('POST', CHAT, recommendEveryCandidate);
    }
  });
});

describe('background AI analysis with an unreachable provider', () => {
  let fixture;
  let server;
  let events;
  before(async () => {
    fixture = makeAiScanHome();
    server = await startServer({ ...fixture, args: ['--test-connect-to', `localhost:11434:127.0.0.1:${await closedPort()}`] });
    events = recordServerEvents(server);
    await events.ready;
    await setPrefs(server, OLLAMA_PREFS);
  });
  after(async () => {
    events?.stop();
    await server?.stop();
  });

  it('every batch fails, so it falls back and keeps nothing', async () => {
    const result = await scan(server, events);
    const fallback = await waitForEvent(events, 'ai-analysis-progress', (e) => e.scanId === result.scanId && e.status === 'fallback');
    const progress = progressOf(events, result.scanId);
    const categories = assertBatchSteps(progress, result);
    assert.equal(progress.length, 2 * categories.length + 1);
    assert.deepEqual(fallback, {
      scanId: result.scanId,
      status: 'fallback',
      categoryId: null,
      categoryLabel: null,
      completedBatches: categories.length,
      totalBatches: categories.length,
      result: null,
      message: 'AI 没有返回可用建议，继续使用本地规则。',
    });
    assert.equal(events.of('ai-analysis-progress').filter((e) => e.status === 'finished').length, 0);
    assert.equal((await server.invoke('get_ai_analysis_result', { scanId: result.scanId })).value, null);
    assert.equal(existsSync(scanAiFile(fixture.home, result.scanId)), false);
  });
});

describe('background AI analysis with a cloud provider that echoes the key', () => {
  const KEY = 'sk-TESTKEY-5f3a9c';
  let fake;
  let fixture;
  let server;
  let events;
  before(async () => {
    fake = await startFakeProvider();
    fake.on('POST', '/cloud/v1/chat/completions', { error: { message: `invalid api key ${KEY}` } }, 401);
    fixture = makeAiScanHome();
    // Its own keyring, so set_prefs can keep the key.
    server = await startServer({ ...fixture, keyring: true });
    events = recordServerEvents(server);
    await events.ready;
    await setPrefs(server, {
      aiProviders: [{ id: 'custom', name: 'Custom', baseUrl: fake.url('/cloud/v1'), apiKey: KEY, model: 'm1' }],
      selectedAiProviderId: 'custom',
    });
  });
  after(async () => {
    events?.stop();
    await server?.stop();
    await fake?.close();
  });

  it('sends the key only in its header: no event, answer, log line or file holds it', async () => {
    const result = await scan(server, events);
    await waitForEvent(events, 'ai-analysis-progress', (e) => e.scanId === result.scanId && e.status === 'fallback');
    const answer = await server.invoke('analyze_scan_with_ai', { request: { message: 'free 1 GB', scanId: result.scanId } });
    assert.ok(answer.ok, JSON.stringify(answer));
    assert.ok(fake.requests.length > nonEmpty(result).length);
    for (const request of fake.requests) assert.equal(request.headers.authorization, `Bearer ${KEY}`);

    for (const name of ['ai-analysis-progress', 'scan-finished']) assert.ok(!JSON.stringify(events.of(name)).includes(KEY), name);
    assert.ok(!JSON.stringify(answer).includes(KEY));
    // Every file of the home; the keyring's own (encrypted) store aside.
    const files = readdirSync(fixture.home, { recursive: true, withFileTypes: true })
      .filter((e) => e.isFile() && !join(e.parentPath ?? e.path, e.name).includes('/.local/share/keyrings'))
      .map((e) => join(e.parentPath ?? e.path, e.name));
    const log = files.find((f) => /\/logs\/\d{4}-\d{2}-\d{2}\.txt$/.test(f));
    assert.ok(log, 'the day\'s log exists');
    assert.ok(readFileSync(log, 'utf8').includes('invalid api key ***'), 'the failure is logged with the key hidden');
    for (const file of files) assert.ok(!readFileSync(file).includes(KEY), file);
  });
});
