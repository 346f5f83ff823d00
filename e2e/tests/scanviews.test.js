// The full scan, results, item details and cleaning views with canned native answers
// for the states a fixture home cannot produce.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { cannedSnapshot } from '../lib/fixtures.js';
import { screenshot } from '../lib/harness.js';
import {
  aiResult,
  callsOf,
  emit,
  granted,
  HOSTILE,
  lastScanOf,
  missing,
  noAiPrefs,
  ollamaPrefs,
  richScan,
  SCAN_ID,
  setCanned,
  verdict,
} from '../lib/scanFixtures.js';
import { openPage, serverForSuite } from '../lib/session.js';
import { animationsSettled, settle } from '../lib/waits.js';

const suite = serverForSuite();

const open = (canned = {}, options = {}) => openPage(suite.server.url, { ...options, canned: { log_frontend: { value: null }, ...canned } });

/** A page with a loaded scan, on the home view. */
async function openResults(extraCanned = {}, { scan = richScan(), ...options } = {}) {
  const b = await open(
    {
      get_app_snapshot: { value: cannedSnapshot({ lastScan: lastScanOf(scan.result) }) },
      get_scan_results: { value: scan.result },
      get_prefs: { value: noAiPrefs },
      ...extraCanned,
    },
    options,
  );
  await b.page.locator('[data-category="system-cache"]').waitFor();
  return b;
}

// No control opens the results of an earlier scan directly: through a category and Back.
async function gotoResults(page) {
  await page.locator('[data-category="system-cache"]').first().click();
  await page.getByTestId('category-back').click();
  await page.getByTestId('view-results').waitFor();
}

const text = (locator) => locator.textContent();

describe('full scan view', () => {
  it('refuses to scan without Full Disk Access and offers the settings pane', async () => {
    const b = await open({ check_permissions: { value: missing }, open_system_settings: { value: null } });
    try {
      const { page } = b;
      await page.locator('[data-nav="scan"]').click();
      await page.getByTestId('scan-start').click();
      await page.getByTestId('permission-card').waitFor();
      assert.equal(await text(page.getByTestId('blocked-hints')), 'Affected: Mail 数据、Safari 数据');
      assert.deepEqual(await callsOf(page, 'start_scan'), []);
      await screenshot(page, 'scan-permission-en-US');
      await page.getByTestId('scan-open-settings').click();
      assert.deepEqual(await callsOf(page, 'open_system_settings'), [{ target: 'full-disk-access' }]);
      await setCanned(page, { check_permissions: { value: granted } });
      await page.getByTestId('scan-check-again').click();
      await page.locator('[data-testid=view-scanning][data-status=setup]').waitFor();
      assert.equal(await page.getByTestId('permission-card').count(), 0);
    } finally {
      await b.close();
    }
  });

  it('follows progress of its own scan, cancels, and returns to the start state', async () => {
    const b = await open({ check_permissions: { value: granted }, start_scan: { value: { scanId: SCAN_ID } }, cancel_scan: { value: null } });
    try {
      const { page } = b;
      await page.locator('[data-nav="scan"]').click();
      assert.equal(await page.getByTestId('toolbar').count(), 0);
      await page.getByTestId('scan-start').click();
      await page.getByTestId('scan-id').waitFor();
      assert.deepEqual(await callsOf(page, 'start_scan'), [{}]);
      const progress = (p, files, path) => ({ scanId: SCAN_ID, phase: 'dev-data', progress: p, filesScanned: files, bytesFound: files * 1000, currentPath: path });
      await emit(page, 'scan-progress', progress(0.3, 10, '~/p1'));
      await emit(page, 'scan-progress', progress(1.0, 20, '~/p2'));
      await page.waitForFunction(() => document.querySelector('[data-testid=scan-percent]')?.textContent === '100%');
      await emit(page, 'scan-progress', progress(0.5, 30, '~/p3'));
      await page.locator('[data-path]', { hasText: '~/p3' }).waitFor();
      await settle();
      assert.equal(await text(page.getByTestId('scan-percent')), '100%');
      for (let i = 4; i <= 11; i++) await emit(page, 'scan-progress', progress(0.5, 40 + i, `~/p${i}`));
      assert.deepEqual(await page.locator('[data-path]').evaluateAll((rows) => rows.map((r) => r.textContent)), [
        'scan~/p4', 'scan~/p5', 'scan~/p6', 'scan~/p7', 'scan~/p8', 'scan~/p9', 'scan~/p10', 'scan~/p11',
      ]);
      await emit(page, 'scan-progress', { ...progress(0.9, 99999, '~/other'), scanId: 'another-scan' });
      assert.equal(await text(page.getByTestId('scan-files')), '51');
      assert.equal(await text(page.getByTestId('scan-subtitle')), 'Scanning developer data · Checking rebuildable developer cache');
      await screenshot(page, 'scan-running-en-US');

      await page.getByTestId('scan-cancel').click();
      assert.deepEqual(await callsOf(page, 'cancel_scan'), [{ scanId: SCAN_ID }]);
      assert.equal(await text(page.getByTestId('scan-cancel')), 'Cancelling');
      assert.equal(await page.getByTestId('scan-cancel').isDisabled(), true);
      await emit(page, 'scan-cancelled', { scanId: SCAN_ID, filesScanned: 1234, bytesFound: 5 * 1024 ** 2, durationMs: 900 });
      await page.getByTestId('cancelled-card').waitFor();
      assert.ok((await text(page.getByTestId('cancelled-card'))).includes('Scanned 1,234 files, found 5 MB.'));
      assert.equal(await text(page.getByTestId('scan-start')), 'Scan Again');
      await screenshot(page, 'scan-cancelled-en-US');

      await page.getByTestId('scan-start').click();
      await page.locator('[data-testid=view-scanning][data-status=scanning]').waitFor();
      assert.equal(await text(page.getByTestId('scan-files')), '0');
      assert.equal(await page.locator('[data-path]').count(), 0);
    } finally {
      await b.close();
    }
  });

  it('shows the native refusal when the scan does not start', async () => {
    const b = await open({ check_permissions: { value: granted }, start_scan: { error: '需要完整磁盘访问权限才能扫描' } });
    try {
      const { page } = b;
      await page.locator('[data-nav="scan"]').click();
      await page.getByTestId('scan-start').click();
      await page.locator('[data-testid=view-scanning][data-status=failed]').waitFor();
      assert.equal(await text(page.getByTestId('scan-error')), '需要完整磁盘访问权限才能扫描');
      assert.equal(await text(page.getByTestId('scan-start')), 'Scan Again');
    } finally {
      await b.close();
    }
  });

  it('hands the finished scan to the results, which replace the scan view in the history', async () => {
    const { result } = richScan();
    const b = await open({ check_permissions: { value: granted }, start_scan: { value: { scanId: SCAN_ID } }, get_prefs: { value: noAiPrefs } });
    try {
      const { page } = b;
      await page.locator('[data-nav="apps"]').click();
      await page.locator('[data-nav="scan"]').click();
      await page.getByTestId('scan-start').click();
      await page.getByTestId('scan-id').waitFor();
      await emit(page, 'scan-finished', result);
      await page.getByTestId('view-results').waitFor();
      assert.equal(await page.locator('[data-testid=category-block]').count(), 6);
      await page.getByRole('button', { name: 'Back' }).click();
      assert.equal(await page.locator('main').getAttribute('data-view'), 'apps');
    } finally {
      await b.close();
    }
  });
});

describe('selection', () => {
  it('never selects an unremovable item, by row, select-all or an AI list', async () => {
    const b = await openResults({
      get_prefs: { value: ollamaPrefs },
      get_ai_analysis_result: { value: aiResult(['system-cache:/home/user/Library/Caches/com.example.Locked']) },
    });
    try {
      const { page } = b;
      await gotoResults(page);
      const locked = 'system-cache:/home/user/Library/Caches/com.example.Locked';
      await page.locator('[data-category="system-cache"] [role=button]').first().click();
      const row = page.locator(`[data-item="${locked}"]`);
      assert.equal(await row.evaluate((el) => getComputedStyle(el).opacity), '0.58');
      await row.getByRole('checkbox').click({ force: true });
      assert.equal(await row.getAttribute('data-selected'), 'false');
      await page.locator('[data-testid=ai-card][data-status=ready]').waitFor();
      await page.getByTestId('ai-apply').click();
      assert.equal(await row.getAttribute('data-selected'), 'false');
      await page.getByTestId('ai-select-all').click();
      await page.getByTestId('browser-dialog').waitFor();
      await page.getByTestId('browser-dialog-ok').click();
      await page.waitForFunction(() => document.querySelectorAll('[data-item][data-selected="true"]').length === 2);
      assert.equal(await row.getAttribute('data-selected'), 'false');
      // The category counts its two selectable items as all selected.
      assert.equal(
        await page.locator('[data-category="system-cache"] [role=checkbox]').first().getAttribute('aria-checked'),
        'true',
      );
    } finally {
      await b.close();
    }
  });

  it('asks before selecting review items and does nothing when dismissed', async () => {
    const b = await openResults();
    try {
      const { page } = b;
      await gotoResults(page);
      const before = await text(page.getByTestId('footer-size'));
      await page.getByTestId('ai-select-all').click();
      const dialog = page.getByTestId('browser-dialog');
      await dialog.waitFor();
      assert.equal(await dialog.getAttribute('data-kind'), 'confirm');
      assert.ok((await text(dialog)).includes('Includes 13 GB needing review. Select all?'));
      await dialog.getByRole('button', { name: 'Cancel' }).click();
      await dialog.waitFor({ state: 'detached' });
      assert.equal(await text(page.getByTestId('footer-size')), before);
      await page.getByTestId('ai-select-all').click();
      await page.getByTestId('browser-dialog-ok').click();
      await page.waitForFunction(() => document.querySelector('[data-testid=footer-size]')?.textContent === '19 GB');
      assert.deepEqual(b.dialogs, []);
    } finally {
      await b.close();
    }
  });

  it('counts a selected folder once and cleans only the folder', async () => {
    const b = await openResults({ clean_items: { hold: true } });
    try {
      const { page } = b;
      await page.locator('[data-category="system-cache"]').first().click();
      await page.getByTestId('view-category').waitFor();
      // Folder (3 GB) and a file inside it (1 GB) are selected by the scan; the footer shows
      // what Clean Selected cleans: the whole page selection (with the two app caches).
      assert.ok((await text(page.getByTestId('category-footer'))).includes('5.8 GB · 3 items'));
      assert.equal(await page.getByTestId('category-clean').isEnabled(), true);
      await screenshot(page, 'category-en-US');
      await page.getByTestId('category-back').click();
      await page.locator('[data-category="large-files"] [role=button]').first().click();
      await page.locator('[data-category="large-files"] [data-testid=view-all]').click();
      // Nothing selected here, although other categories have selections.
      assert.equal(await page.getByTestId('category-clean').isDisabled(), true);
      await page.getByTestId('category-back').click();
      await page.getByTestId('results-clean').click();
      await page.getByTestId('view-cleaning').waitFor();
      await page.waitForFunction(() => window.__PELLACOR_CALLS__.some((c) => c.cmd === 'clean_items'));
      const [request] = await callsOf(page, 'clean_items');
      assert.deepEqual(request, {
        request: {
          itemIds: [
            // Shortest path first.
            'system-cache:/home/user/Library/Caches/com.example.App',
            'app-cache:/home/user/Library/Caches/com.spotify.client',
            `app-cache:/home/user/Library/Caches/${HOSTILE}`,
          ],
          mode: 'trash',
        },
      });
    } finally {
      await b.close();
    }
  });
});

describe('results view', () => {
  it('uses local rules when no provider is usable', async () => {
    const b = await openResults();
    try {
      const { page } = b;
      await gotoResults(page);
      const card = page.getByTestId('ai-card');
      await page.locator('[data-testid=ai-card][data-status=unconfigured]').waitFor();
      assert.equal(await text(card.getByTestId('ai-title')), 'Pel Local Suggestions');
      assert.equal(await text(card.getByTestId('ai-note')), 'AI not configured. Using local rules.');
      // com.example.App/blob.db lies inside com.example.App: the figures count it once.
      assert.equal(await text(card.getByTestId('ai-main')), 'Low-risk frees 6.8 GB; after review up to 19 GB.');
      assert.equal(await text(page.getByTestId('ai-apply')), 'Restore defaults (5.8 GB)');
      assert.equal(await page.getByTestId('ai-diff').isDisabled(), true);
      assert.deepEqual(await callsOf(page, 'get_ai_analysis_result'), []);
      assert.equal(await text(page.getByTestId('ai-pill')), 'Based on scan rules');
      await screenshot(page, 'results-local-en-US');
    } finally {
      await b.close();
    }
  });

  it('reads the stored analysis when the native side would use Ollama, and compares rules with AI', async () => {
    const careful = 'dev-data:/home/user/Library/Developer/Xcode/DerivedData';
    const b = await openResults({
      get_prefs: { value: ollamaPrefs },
      get_ai_analysis_result: { value: aiResult(['system-cache:/home/user/Library/Caches/com.example.App', careful, 'ghost-id']) },
    });
    try {
      const { page } = b;
      await gotoResults(page);
      await page.locator('[data-testid=ai-card][data-status=ready]').waitFor();
      assert.deepEqual(await callsOf(page, 'get_ai_analysis_result'), [{ scanId: SCAN_ID }]);
      assert.ok((await text(page.getByTestId('ai-main'))).startsWith('AI suggests 7 items · 13 GB; 2 extras.'));
      assert.equal(await text(page.getByTestId('ai-note')), 'AI extra items need path review.');
      await page.getByTestId('ai-diff').click();
      const dialog = page.getByTestId('ai-diff-dialog');
      await dialog.waitFor();
      assert.deepEqual(await dialog.getByTestId('diff-extras').locator('[data-item]').evaluateAll((r) => r.map((e) => e.dataset.item)), [careful]);
      assert.equal(await dialog.getByTestId('diff-missing').locator('[data-item]').count(), 4);
      await screenshot(page, 'results-diff-en-US');
      await page.keyboard.press('Escape');
      await page.getByTestId('ai-apply').click();
      await page.locator('[data-category="dev-data"] [role=button]').first().click();
      assert.equal(await page.locator(`[data-item="${careful}"]`).getAttribute('data-selected'), 'true');
      // Scan-level feedback: four options, eight keys.
      const bar = page.getByTestId('scan-feedback');
      assert.equal(await bar.locator('[data-rating]').count(), 4);
      await setCanned(page, { record_ai_feedback: { value: null } });
      await bar.locator('[data-rating=useful]').click();
      await page.locator('[data-testid=scan-feedback][data-state=saved]').waitFor();
      const [record] = await callsOf(page, 'record_ai_feedback');
      assert.deepEqual(Object.keys(record.request), ['scope', 'targetType', 'targetId', 'rating', 'source', 'scanId', 'sizeBytes', 'recommendation']);
      assert.equal(record.request.recommendation, 'ready');
    } finally {
      await b.close();
    }
  });

  it('turns ready on the finished event of its own scan only', async () => {
    const b = await openResults({
      get_prefs: { value: ollamaPrefs },
      get_ai_analysis_result: { value: null },
      get_ai_analysis_status: { value: { running: true } },
    });
    try {
      const { page } = b;
      await gotoResults(page);
      await page.locator('[data-testid=ai-card][data-status=thinking]').waitFor();
      const finished = (scanId) => ({
        scanId,
        status: 'finished',
        categoryId: null,
        categoryLabel: null,
        completedBatches: 6,
        totalBatches: 6,
        result: aiResult(['mail:/home/user/Library/Mail Downloads/invoice.pdf']),
        message: 'AI 分批建议已生成',
      });
      await emit(page, 'ai-analysis-progress', { ...finished('x'), status: 'analyzing', categoryLabel: '系统缓存', totalBatches: null });
      await emit(page, 'ai-analysis-progress', finished('another-scan'));
      assert.equal(await page.getByTestId('ai-card').getAttribute('data-status'), 'thinking');
      await emit(page, 'ai-analysis-progress', { ...finished(SCAN_ID), status: 'analyzing', categoryLabel: '系统缓存', completedBatches: 1, totalBatches: 6 });
      assert.equal(await text(page.getByTestId('ai-main')), 'AI analyzing "系统缓存".');
      assert.equal(await text(page.getByTestId('ai-progress')), 'AI 1/6');
      await emit(page, 'ai-analysis-progress', finished(SCAN_ID));
      await page.locator('[data-testid=ai-card][data-status=ready]').waitFor();
      assert.equal(await text(page.getByTestId('ai-pill')), 'AI ready');
    } finally {
      await b.close();
    }
  });

  it('warns about folders the scan could not read', async () => {
    const scan = richScan();
    scan.result.permissionDiagnostics = { permissionDeniedCount: 0, skippedPaths: [], fullDiskAccess: 'missing' };
    scan.lastScan = lastScanOf(scan.result);
    const b = await openResults({}, { scan });
    try {
      const { page } = b;
      await gotoResults(page);
      assert.equal(
        await text(page.getByTestId('permission-warning-text')),
        'Scan results may be incomplete. Full Disk Access was not detected。',
      );
    } finally {
      await b.close();
    }
  });

  it('exports nothing when the path dialog is cancelled', async () => {
    const { server } = suite;
    const b = await openResults();
    try {
      const { page } = b;
      await gotoResults(page);
      await page.getByTestId('results-export').click();
      const dialog = page.getByTestId('browser-dialog');
      await dialog.waitFor();
      // The bare default name is shown in the user's Downloads folder, never the server's own.
      assert.equal(await dialog.locator('input').inputValue(), `${server.home}/Downloads/pellacor-tarnel-scan-5c4e1d2a.json`);
      await dialog.getByRole('button', { name: 'Cancel' }).click();
      await dialog.waitFor({ state: 'detached' });
      await settle();
      assert.deepEqual(await callsOf(page, 'export_scan_result'), []);
      assert.equal(await page.getByTestId('export-status').count(), 0);
      assert.equal(await text(page.getByTestId('results-export')), 'Export JSON');
    } finally {
      await b.close();
    }
  });
});

describe('item details', () => {
  const folder = 'system-cache:/home/user/Library/Caches/com.example.App';

  async function openItem(page, itemId, action = 'meta') {
    await page.locator('[data-category="system-cache"] [role=button]').first().click();
    await page.locator(`[data-item="${itemId}"] [data-action=${action}]`).click();
    await page.getByTestId('item-dialog').waitFor();
  }

  it('shows file facts, and the no-meta text without a review button', async () => {
    const b = await openResults();
    try {
      const { page } = b;
      await gotoResults(page);
      await openItem(page, folder);
      const row = (id) => text(page.locator(`[data-row=${id}] dd`));
      assert.equal(await row('type'), 'Folder');
      assert.equal(await row('children'), '1,234 items');
      assert.equal(await row('samples'), 'a.bin、b.bin');
      assert.equal(await row('created'), 'not a date');
      await screenshot(page, 'item-details-en-US');
      await page.keyboard.press('Escape');
      await page.locator('[data-category="mail"] [role=button]').first().click();
      await page.locator('[data-category="mail"] [data-action=meta]').click();
      await page.getByTestId('item-no-meta').waitFor();
      assert.equal(await page.getByTestId('item-review').count(), 0);
    } finally {
      await b.close();
    }
  });

  it('shows the native refusal while the AI review is not available', async () => {
    const { server } = suite;
    // Not canned: the native side answers.
    const b = await openResults();
    try {
      const { page } = b;
      await gotoResults(page);
      await openItem(page, folder, 'ai');
      await page.getByTestId('item-verdict-error').waitFor();
      const shown = await text(page.getByTestId('item-verdict-error'));
      const native = await server.invoke('analyze_clean_item_with_ai', { request: { scanId: SCAN_ID, itemId: folder } });
      if (native.ok) return; // The AI layer has arrived; its answers are checked with canned verdicts below.
      assert.equal(shown, native.error);
      assert.equal(await page.getByTestId('item-review').isEnabled(), true);
    } finally {
      await b.close();
    }
  });

  for (const [name, answer, staysSelected] of [
    ['an AI verdict of 90 deselects the item', verdict(folder, 'ai', 'safe-to-clean', 90), false],
    ['an AI verdict of 91 keeps it', verdict(folder, 'ai', 'safe-to-clean', 91), true],
    ['a local verdict never changes the selection', verdict(folder, 'local', 'do-not-clean', 95), true],
  ]) {
    it(name, async () => {
      const b = await openResults({ get_ai_item_analysis_result: { value: null }, analyze_clean_item_with_ai: { value: answer } });
      try {
        const { page } = b;
        await gotoResults(page);
        await openItem(page, folder);
        await page.getByTestId('item-review').click();
        await page.getByTestId('item-verdict').waitFor();
        assert.deepEqual(await callsOf(page, 'analyze_clean_item_with_ai'), [{ request: { scanId: SCAN_ID, itemId: folder } }]);
        assert.equal(await page.getByTestId('item-no-danger').count(), answer.confidence === 91 ? 1 : 0);
        const verdictText = await text(page.getByTestId('item-verdict'));
        assert.ok(verdictText.includes(`判断 ${HOSTILE}`));
        assert.ok(verdictText.includes('可重新生成；最近未使用；体积较大'));
        assert.ok(!verdictText.includes('第四条'));
        await page.keyboard.press('Escape');
        assert.equal(await page.locator(`[data-item="${folder}"]`).getAttribute('data-selected'), String(staysSelected));
      } finally {
        await b.close();
      }
    });
  }

  it('applies a verdict cached natively when the dialog opens, and records feedback', async () => {
    const b = await openResults({
      get_ai_item_analysis_result: { value: verdict(folder, 'ai', 'review-first', 70) },
      record_ai_feedback: { error: 'disk full' },
    });
    try {
      const { page } = b;
      await gotoResults(page);
      await openItem(page, folder);
      await page.getByTestId('item-verdict').waitFor();
      assert.deepEqual(await callsOf(page, 'get_ai_item_analysis_result'), [{ scanId: SCAN_ID, itemId: folder }]);
      await screenshot(page, 'item-verdict-en-US');
      const bar = page.getByTestId('item-feedback');
      assert.equal(await bar.locator('[data-rating]').count(), 5);
      await bar.locator('[data-rating=too-aggressive]').click();
      await page.locator('[data-testid=item-feedback][data-state=error]').waitFor();
      assert.ok((await text(bar)).includes('Could not record feedback. Cleanup is not affected.'));
      await setCanned(page, { record_ai_feedback: { value: null } });
      await bar.locator('[data-rating=too-aggressive]').click();
      await page.locator('[data-testid=item-feedback][data-state=saved]').waitFor();
      const records = await callsOf(page, 'record_ai_feedback');
      assert.equal(records.length, 2);
      assert.deepEqual(Object.keys(records[0].request), [
        'scope', 'targetType', 'targetId', 'rating', 'source', 'scanId', 'itemId', 'categoryId', 'categoryLabel',
        'appName', 'itemName', 'safety', 'userRisk', 'sizeBytes', 'recommendation',
      ]);
      assert.deepEqual(records[0].request, {
        scope: 'scan-item',
        targetType: 'item',
        targetId: folder,
        rating: 'too-aggressive',
        source: 'ai',
        scanId: SCAN_ID,
        itemId: folder,
        categoryId: 'system-cache',
        categoryLabel: 'System Cache',
        appName: null,
        itemName: 'com.example.App',
        safety: 'safe',
        userRisk: null,
        sizeBytes: 3 * 1024 ** 3,
        recommendation: 'review-first',
      });
      await page.keyboard.press('Escape');
      assert.equal(await page.locator(`[data-item="${folder}"]`).getAttribute('data-selected'), 'false');
    } finally {
      await b.close();
    }
  });
});

describe('cleaning view', () => {
  async function startClean(extraCanned = {}) {
    const b = await openResults({ clean_items: { value: { jobId: 'job-1' } }, ...extraCanned });
    await gotoResults(b.page);
    await b.page.getByTestId('results-clean').click();
    await b.page.getByTestId('view-cleaning').waitFor();
    await b.page.waitForFunction(() => window.__PELLACOR_CALLS__.some((c) => c.cmd === 'clean_items'));
    return b;
  }

  const event = (extra) => ({ jobId: 'job-1', progress: 0.5, phase: '移动到废纸篓', currentPath: '~/Library/Caches/com.example.App', cleanedBytes: 1024, failedCount: 0, lastFailureReason: null, ...extra });

  it('finishes, removes the cleaned items and reloads the disk figures', async () => {
    const b = await startClean();
    try {
      const { page } = b;
      await emit(page, 'clean-progress', event({ jobId: 'other-job', progress: 1, phase: '完成' }));
      await emit(page, 'clean-progress', event({}));
      await page.getByTestId('cleaning-phase').filter({ hasText: '移动到废纸篓' }).waitFor();
      assert.equal(await text(page.getByTestId('cleaning-phase')), '移动到废纸篓');
      await emit(page, 'clean-progress', event({ jobId: 'other-job', progress: 1, phase: '完成' }));
      await settle();
      assert.equal(await page.getByTestId('cleaning-summary').count(), 0);
      await emit(page, 'clean-progress', event({ progress: 1, phase: '完成', currentPath: null, cleanedBytes: 6 * 1024 ** 3 }));
      await page.getByTestId('cleaning-summary').waitFor();
      assert.equal(await text(page.getByTestId('cleaning-summary-title')), 'Cleanup Complete');
      assert.equal(await callsOf(page, 'get_app_snapshot').then((c) => c.length), 2);
      await page.getByTestId('cleaning-back').click();
      await page.getByTestId('view-overview').waitFor();
      await page.getByRole('button', { name: 'Back' }).click();
      await page.getByTestId('view-results').waitFor();
      await page.locator('[data-category="system-cache"] [role=button]').first().click();
      assert.equal(await page.locator('[data-item="system-cache:/home/user/Library/Caches/com.example.App"]').count(), 0);
      // The file inside the cleaned folder went with it and stays listed only until a rescan.
      assert.equal(await page.locator('[data-item="system-cache:/home/user/Library/Caches/com.example.App/blob.db"]').count(), 1);
    } finally {
      await b.close();
    }
  });

  it('tells a permission failure apart and offers Full Disk Access', async () => {
    const b = await startClean({ open_system_settings: { value: null } });
    try {
      const { page } = b;
      await emit(page, 'clean-progress', event({ failedCount: 2, lastFailureReason: 'Operation NOT permitted (os error 1)' }));
      await page.getByTestId('cleaning-last-skipped').waitFor();
      await screenshot(page, 'cleaning-running-en-US');
      await emit(page, 'clean-progress', event({ progress: 1, phase: '完成', failedCount: 2, lastFailureReason: 'Operation NOT permitted (os error 1)' }));
      await page.getByTestId('cleaning-summary').waitFor();
      assert.equal(await text(page.getByTestId('cleaning-summary-title')), 'Cleanup Partially Complete');
      assert.equal(await text(page.getByTestId('cleaning-summary-body')), '2 failed: insufficient permissions. Enable Full Disk Access.');
      await animationsSettled(page);
      await screenshot(page, 'cleaning-partial-en-US');
      await page.getByTestId('cleaning-open-fda').click();
      assert.deepEqual(await callsOf(page, 'open_system_settings'), [{ target: 'full-disk-access' }]);
    } finally {
      await b.close();
    }
  });

  it('names the latest reason of other failures', async () => {
    const b = await startClean();
    try {
      const { page } = b;
      await emit(page, 'clean-progress', event({ progress: 1, phase: '完成', failedCount: 1, lastFailureReason: '路径已变化，跳过' }));
      await page.getByTestId('cleaning-summary').waitFor();
      assert.equal(await text(page.getByTestId('cleaning-summary-body')), '1 failed; rest handled. Latest reason: 路径已变化，跳过');
      assert.equal(await page.getByTestId('cleaning-open-fda').count(), 0);
    } finally {
      await b.close();
    }
  });

  it('shows its own text when the clean does not start', async () => {
    const b = await startClean({ clean_items: { error: '清理请求无效' } });
    try {
      const { page } = b;
      await page.getByTestId('cleaning-error').waitFor();
      assert.equal(await text(page.getByTestId('cleaning-error-text')), 'Cleanup task failed to start');
      assert.ok(!(await text(page.getByTestId('view-cleaning'))).includes('清理请求无效'));
    } finally {
      await b.close();
    }
  });

  it('sends clean_items once when the cleaning view mounts again while the clean runs', async () => {
    const b = await startClean();
    try {
      const { page } = b;
      await page.locator('[data-nav="overview"]').click();
      await page.getByTestId('view-overview').waitFor();
      await page.getByRole('button', { name: 'Back' }).click();
      await page.getByTestId('view-cleaning').waitFor();
      await settle();
      assert.equal((await callsOf(page, 'clean_items')).length, 1);
      await emit(page, 'clean-progress', event({ progress: 1, phase: '完成', failedCount: 0 }));
      await page.getByTestId('cleaning-summary').waitFor();
      assert.match(await text(page.getByTestId('summary-duration')), /^(\d+ ms|[\d.]+s)$/);
    } finally {
      await b.close();
    }
  });
});

describe('untrusted text in the scan views', () => {
  it('shows a hostile item name literally everywhere and runs nothing', async () => {
    const b = await openResults();
    try {
      const { page } = b;
      await gotoResults(page);
      await page.locator('[data-category="app-cache"] [role=button]').first().click();
      const row = page.locator(`[data-item="app-cache:/home/user/Library/Caches/${HOSTILE}"]`);
      assert.ok((await text(row)).includes(HOSTILE));
      await row.locator('[data-action=meta]').click();
      assert.ok((await text(page.getByTestId('item-dialog'))).includes(HOSTILE));
      assert.equal(await page.locator('img').count(), 0);
      assert.deepEqual(b.dialogs, []);
      assert.deepEqual(b.consoleErrors, []);
    } finally {
      await b.close();
    }
  });
});

