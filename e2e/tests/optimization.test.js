// The system optimisation view in both languages: a deep evaluation against the real
// native side (the loading steps, then its score, summary and suggestion count; on this
// platform every maintenance row is skipped), then a canned report whose suggestions
// are ordered by severity, carry their evidence and lead to another view.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { makeFixtureHome, screenshot } from '../lib/harness.js';
import { callsOf } from '../lib/scanFixtures.js';
import { serverForSuite, withPage } from '../lib/session.js';

const TEXTS = {
  'en-US': {
    steps: ['Reading disk capacity', 'Checking permission state', 'Analyzing hidden space', 'Finding developer-cache clues', 'Generating suggestions'],
    loadingTitle: 'Running deep evaluation',
    severity: { critical: 'Important', warning: 'Suggested', info: 'Info' },
    readOnly: 'Read-only',
    view: 'View',
  },
  'zh-CN': {
    steps: ['读取磁盘容量', '检查权限状态', '分析隐藏空间', '识别开发缓存线索', '生成优化建议'],
    loadingTitle: '正在深度评估',
    severity: { critical: '重点', warning: '建议', info: '提示' },
    readOnly: '只读建议',
    view: '查看',
  },
};

const PLATFORM_SKIP = '此平台不支持该优化项 (unavailable on this platform)';

function suggestion(id, severity, extra = {}) {
  return {
    id,
    title: `${id} title`,
    description: `${id} description`,
    category: 'storage',
    severity,
    evidence: [`${id} evidence`],
    actionKind: 'manual',
    target: null,
    defaultActionLabel: null,
    executable: false,
    protected: true,
    ...extra,
  };
}

const CANNED_REPORT = {
  id: 'c0ffee00-0000-4000-8000-000000000000',
  collectedAt: '2026-01-02T10:00:00+00:00',
  score: 59,
  summary: 'Zorv 兼容检测完成：23 项 action，3 项可执行优化，2 项需要审查。',
  issueCount: 4,
  suggestions: [
    suggestion('long-uptime', 'warning', { category: 'maintenance', evidence: ['已连续运行约 20 天'], defaultActionLabel: '查看建议' }),
    suggestion('disk-pressure', 'critical', { evidence: ['磁盘已使用 95%'], actionKind: 'route', target: 'history', defaultActionLabel: '' }),
    suggestion('zorv-login_items_audit', 'info', { category: 'startup', protected: false }),
    suggestion('full-disk-access', 'critical', { category: 'permissions', actionKind: 'system-settings', target: 'full-disk-access', defaultActionLabel: '打开系统设置' }),
  ],
  health: {},
  tasks: [],
  diagnostics: [],
  summaryMetrics: {},
  zorvCompatibility: {},
  dryRun: true,
};

const main = (page) => page.locator('[data-testid=view-optimization][data-screen=main]');

for (const locale of ['en-US', 'zh-CN']) {
  const text = TEXTS[locale];
  describe(`system optimisation view in ${locale}`, () => {
    const suite = serverForSuite(makeFixtureHome);

    it('runs a deep evaluation on the native side and shows its score and summary', async () => {
      const { server } = suite;
      // The answer waits until the loading card has been seen.
      let loadingSeen;
      const seen = new Promise((resolve) => (loadingSeen = resolve));
      const holdAnswer = (page) =>
        page.route('**/api/invoke/plan_deep_system_optimization', async (route) => {
          await seen;
          await route.continue();
        });
      await withPage(server.url, { locale, canned: {}, beforeLoad: holdAnswer }, async (b) => {
        const { page } = b;
        const shot = (name) => screenshot(page, `optimization-${name}-${locale}`);
        await page.locator('[data-nav="optimization"]').click();
        await page.locator('[data-testid=view-optimization][data-screen=start]').waitFor();
        assert.deepEqual(await callsOf(page, 'plan_deep_system_optimization'), []);
        await shot('start');

        const answered = page.waitForResponse((r) => r.url().includes('/api/invoke/plan_deep_system_optimization'), { timeout: 60000 });
        answered.catch(() => undefined); // a failed step below reports itself
        await page.getByTestId('optimization-start').click();
        await page.locator('[data-testid=view-optimization][data-loading=true]').waitFor();
        await page.getByText(text.loadingTitle, { exact: true }).waitFor();
        assert.equal(await page.getByTestId('optimization-score').textContent(), '--/100');
        const stepShown = await page.evaluate((steps) => steps.some((s) => document.body.innerText.includes(s)), text.steps);
        assert.ok(stepShown, 'a loading step is shown');
        await shot('loading');
        loadingSeen();

        const body = await (await answered).json();
        const report = body.value ?? body;
        await page.locator('[data-testid=view-optimization][data-loading=false]').waitFor({ timeout: 60000 });
        assert.equal(report.tasks.length, 23);
        for (const task of report.tasks) {
          assert.equal(task.status, 'skipped');
          assert.equal(task.evidence[0], PLATFORM_SKIP);
        }
        assert.ok(report.health.diskTotalGb > 0 && report.health.memoryTotalGb > 0);
        assert.equal(await page.getByTestId('optimization-score').textContent(), `${report.score}/100`);
        assert.equal(await page.getByTestId('optimization-summary').textContent(), report.summary);
        assert.equal(await page.getByTestId('optimization-issue-count').textContent(), String(report.issueCount));
        assert.equal(await page.getByTestId('optimization-suggestion').count(), report.suggestions.length);
        await shot('native');

        // The report outlives the view: back again, it shows without a new request.
        await page.locator('[data-nav="overview"]').click();
        await page.getByTestId('view-overview').waitFor();
        await page.locator('[data-nav="optimization"]').click();
        await main(page).waitFor();
        assert.equal((await callsOf(page, 'plan_deep_system_optimization')).length, 1);
        for (const cmd of ['plan_system_optimization', 'execute_system_optimization']) assert.deepEqual(await callsOf(page, cmd), []);
        assert.deepEqual(b.consoleErrors, []);
      });
    });

    it('orders suggestions by severity with their evidence, and a route opens its view', async () => {
      const { server } = suite;
      await withPage(server.url, { locale, canned: { plan_deep_system_optimization: { value: CANNED_REPORT }, open_system_settings: { value: null } } }, async (b) => {
        const { page } = b;
        const shot = (name) => screenshot(page, `optimization-${name}-${locale}`);
        await page.locator('[data-nav="optimization"]').click();
        await page.getByTestId('optimization-start').click();
        await page.locator('[data-testid=view-optimization][data-loading=false]').waitFor();

        const cards = page.getByTestId('optimization-suggestion');
        assert.deepEqual(
          await cards.evaluateAll((els) => els.map((e) => e.dataset.id)),
          ['disk-pressure', 'full-disk-access', 'long-uptime', 'zorv-login_items_audit'],
        );
        assert.equal(await page.getByTestId('optimization-score').textContent(), '59/100');
        assert.equal(await page.getByTestId('optimization-score').evaluate((e) => getComputedStyle(e).color), 'rgb(194, 65, 12)');
        assert.equal(await page.getByTestId('optimization-issue-count').textContent(), '4');
        const first = cards.nth(0);
        assert.ok((await first.textContent()).includes('磁盘已使用 95%'));
        assert.ok((await first.textContent()).includes(text.severity.critical));
        assert.ok((await first.textContent()).includes(text.readOnly));
        assert.ok((await cards.nth(2).textContent()).includes(text.severity.warning));
        assert.ok(!(await cards.nth(3).textContent()).includes(text.readOnly));
        // Only the route and the System Settings suggestions have a button.
        assert.equal(await page.getByTestId('optimization-action').count(), 2);
        assert.equal(await first.getByTestId('optimization-action').textContent(), text.view);
        await cards.nth(1).getByTestId('optimization-action').click();
        await page.waitForFunction(() => window.__PELLACOR_CALLS__.some((c) => c.cmd === 'open_system_settings'));
        assert.deepEqual(await callsOf(page, 'open_system_settings'), [{ target: 'full-disk-access' }]);
        await shot('suggestions');

        await first.getByTestId('optimization-action').click();
        await page.getByTestId('view-history').waitFor();
        await shot('route-history');
        for (const cmd of ['plan_system_optimization', 'execute_system_optimization']) assert.deepEqual(await callsOf(page, cmd), []);
        assert.deepEqual(b.consoleErrors, []);
      });
    });
  });
}
