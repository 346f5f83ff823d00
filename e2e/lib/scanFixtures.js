// Canned scans, permissions and AI answers for the scan, results and cleaning views,
// and small helpers to drive them.
const GiB = 1024 ** 3;
const MiB = 1024 ** 2;

export const SCAN_ID = '5c4e1d2a-7b7e-4f6a-9d7c-2f1b3c4d5e6f';
export const HOSTILE = '<img src=x onerror=alert(1)>';

const meta = (extra = {}) => ({
  fileType: 'directory',
  modifiedAt: '2026-04-01T10:00:00Z',
  accessedAt: '2026-05-01T10:00:00Z',
  createdAt: 'not a date',
  isHidden: false,
  isSymlink: false,
  childCount: 1234,
  sampleChildren: ['a.bin', 'b.bin'],
  ...extra,
});

export function scanItem(category, relPath, size, extra = {}) {
  const name = relPath.split('/').pop();
  return {
    id: `${category}:/home/user/${relPath}`,
    name,
    path: `~/${relPath}`,
    size,
    daysAgo: 12,
    selected: true,
    safety: 'safe',
    kind: 'cache',
    removable: true,
    app: null,
    type: null,
    stale: false,
    copies: null,
    meta: meta(),
    ...extra,
  };
}

function category(id, label, icon, color, safety, items) {
  const size = items.reduce((s, i) => s + i.size, 0);
  return { id, label, icon, color, totalSize: size, selectedSize: size, size, count: items.length, safety, aiSummary: `${label}：可重新生成的数据。`, items };
}

/** Six categories: nested folders, an unremovable item, review items and a hostile name. */
export function richScan() {
  const categories = [
    category('system-cache', '系统缓存', 'gear', '#00b894', 'safe', [
      scanItem('system-cache', 'Library/Caches/com.example.App', 3 * GiB),
      scanItem('system-cache', 'Library/Caches/com.example.App/blob.db', 1 * GiB),
      scanItem('system-cache', 'Library/Caches/com.example.Locked', 500 * MiB, { removable: false }),
    ]),
    category('app-cache', '应用缓存', 'app', '#0984e3', 'safe', [
      scanItem('app-cache', `Library/Caches/${HOSTILE}`, 2 * GiB),
      scanItem('app-cache', 'Library/Caches/com.spotify.client', 800 * MiB, { app: 'Spotify' }),
    ]),
    category('large-files', '大文件', 'doc', '#e17055', 'careful', [
      scanItem('large-files', 'Movies/holiday.mov', 7 * GiB, { safety: 'careful', selected: false, kind: 'large-file', stale: true, daysAgo: 400, type: '视频' }),
    ]),
    category('dev-data', '开发数据', 'code', '#6c5ce7', 'careful', [
      scanItem('dev-data', 'Projects/site/node_modules', 1 * GiB, { selected: false }),
      scanItem('dev-data', 'Library/Developer/Xcode/DerivedData', 5 * GiB, { safety: 'careful', selected: false }),
    ]),
    category('app-leftover', '已卸载残留', 'folder', '#fdcb6e', 'careful', [
      scanItem('app-leftover', 'Library/Application Support/OldTool', 640 * MiB, { safety: 'careful', selected: false, copies: 2 }),
    ]),
    category('mail', '邮件附件', 'mail', '#00cec9', 'careful', [
      scanItem('mail', 'Library/Mail Downloads/invoice.pdf', 20 * MiB, { safety: 'careful', selected: false, kind: 'mail-attachment', meta: null }),
    ]),
  ];
  const result = {
    scanId: SCAN_ID,
    scannedAt: '2026-05-06T08:09:10Z',
    durationMs: 28000,
    totalCleanable: categories.reduce((s, c) => s + c.size, 0),
    categories,
    aiSummary: '',
    permissionDiagnostics: { permissionDeniedCount: 0, skippedPaths: [], fullDiskAccess: 'granted' },
  };
  return { result, lastScan: lastScanOf(result) };
}

export function lastScanOf(result) {
  return {
    scanId: result.scanId,
    scannedAt: result.scannedAt,
    durationMs: result.durationMs,
    totalCleanable: result.totalCleanable,
    categorySummaries: [],
    permissionDiagnostics: result.permissionDiagnostics,
  };
}

export const granted = {
  fullDiskAccess: 'granted',
  lastCheckedAt: '2026-05-06T08:09:10Z',
  blockedHints: [],
  probes: [],
  capabilities: { fullScan: 'ready', deepClean: 'ready', appManagement: 'ready' },
};

export const missing = {
  ...granted,
  fullDiskAccess: 'missing',
  blockedHints: [
    { id: 'mail', label: 'Mail 数据', detail: '', path: '~/Library/Mail' },
    { id: 'safari', label: 'Safari 数据', detail: '', path: '~/Library/Safari' },
  ],
  capabilities: { fullScan: 'blocked', deepClean: 'limited', appManagement: 'ready' },
};

/** Preferences whose only usable provider is the local Ollama entry. */
export const ollamaPrefs = {
  aiProviders: [
    { id: 'openai', name: 'OpenAI', baseUrl: 'https://api.openai.com/v1', apiKey: '', model: 'gpt-4o-mini' },
    { id: 'ollama', name: 'Ollama', baseUrl: 'http://127.0.0.1:11434', apiKey: 'ollama', model: 'qwen2.5:7b' },
  ],
  selectedAiProviderId: 'openai',
};

export const noAiPrefs = {
  aiProviders: [{ id: 'openai', name: 'OpenAI', baseUrl: 'https://api.openai.com/v1', apiKey: '', model: 'gpt-4o-mini' }],
  selectedAiProviderId: 'openai',
};

export function aiResult(ids, extra = {}) {
  return {
    summary: 'AI 已按分类分批分析完成',
    recommendedItemIds: ids,
    excludedItemIds: [],
    riskWarnings: [],
    reasoning: [],
    targetFreedBytes: 0,
    requiresUserReview: true,
    items: [],
    ...extra,
  };
}

export function verdict(itemId, source, recommendation, confidence) {
  return {
    itemId,
    source,
    summary: `判断 ${HOSTILE}`,
    recommendation,
    confidence,
    reasons: ['可重新生成', '最近未使用', '体积较大', '第四条'],
    warnings: ['注意一', '注意二', '注意三'],
    privacyNote: '只发送了摘要。',
  };
}

// ------------------------------------------------------------------ page helpers

/** Runs a full scan from the scan view and waits for its results. */
export async function scanFromPage(page) {
  await page.locator('[data-nav="scan"]').click();
  await page.getByTestId('scan-start').click();
  await page.getByTestId('view-results').waitFor({ timeout: 60000 });
}

export const emit = (page, name, payload) => page.evaluate(([n, p]) => window.__PELLACOR_EMIT__(n, p), [name, payload]);

/** Calls of one command the page made so far. */
export const callsOf = (page, cmd) =>
  page.evaluate((c) => window.__PELLACOR_CALLS__.filter((x) => x.cmd === c).map((x) => x.args), cmd);

/** Replaces canned answers while the page runs. */
export const setCanned = (page, answers) => page.evaluate((a) => Object.assign(window.__PELLACOR_CANNED__, a), answers);

export const selectedIds = (page) =>
  page.locator('[data-item][data-selected="true"]').evaluateAll((rows) => rows.map((r) => r.dataset.item));

export { GiB, MiB };

/**
 * Records the events the server sends to every page, parsed; `onEvent(name, payload)`
 * runs as each one arrives.
 */
export function recordServerEvents(server, onEvent = () => {}) {
  const events = [];
  const controller = new AbortController();
  const ready = fetch(`${server.origin}/api/events`, {
    headers: { Authorization: `Bearer ${server.token}` },
    signal: controller.signal,
  }).then(async (response) => {
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    let buffer = '';
    (async () => {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) return;
        buffer += decoder.decode(value, { stream: true });
        const blocks = buffer.split('\n\n');
        buffer = blocks.pop();
        for (const block of blocks) {
          const name = /^event: (.*)$/m.exec(block)?.[1];
          const data = /^data: (.*)$/m.exec(block)?.[1];
          if (name && data) {
            events.push({ name, payload: JSON.parse(data) });
            onEvent(name, events.at(-1).payload);
          }
        }
      }
    })().catch(() => {});
  });
  return {
    ready,
    of: (name) => events.filter((e) => e.name === name).map((e) => e.payload),
    stop: () => controller.abort(),
  };
}
