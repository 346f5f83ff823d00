// Front-end log forwarding and the look shared by every view.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openPage, serverForSuite } from '../lib/session.js';
import { settle, waitUntil } from '../lib/waits.js';

const suite = serverForSuite();

/** A page on the server's overview; `warnings` gathers its console warnings from the start. */
async function open({ beforeLoad, ...options } = {}) {
  const warnings = [];
  const browser = await openPage(suite.server.url, {
    ...options,
    beforeLoad: async (page) => {
      page.on('console', (msg) => {
        if (msg.type() === 'warning') warnings.push(msg.text());
      });
      await beforeLoad?.(page);
    },
  });
  return { ...browser, warnings };
}

const logCalls = (page) =>
  page.evaluate(() => window.__PELLACOR_CALLS__.filter((c) => c.cmd === 'log_frontend').map((c) => c.args.request));

describe('front-end logging', () => {
  it('forwards console output, errors and rejections in the native record form', async () => {
    const b = await open({ canned: { log_frontend: { value: null } } });
    try {
      const { page } = b;
      assert.deepEqual((await logCalls(page))[0], { level: 'info', target: 'logger', message: 'Frontend logger installed' });
      await page.evaluate(() => {
        window.__PELLACOR_CALLS__.length = 0;
        console.log('x', { a: 1 });
        console.warn('careful');
        console.debug('d');
        console.log('provider', { id: 'openai', apiKey: 'sk-secret-1', headers: { Authorization: 'Bearer t0k' } });
        window.dispatchEvent(new ErrorEvent('error', { message: '', filename: 'app.js', lineno: 3, colno: 9 }));
        Promise.reject(new Error('late'));
      });
      await page.waitForFunction(() => window.__PELLACOR_CALLS__.some((c) => c.args.request.target === 'window.unhandledrejection'));
      const records = await logCalls(page);
      assert.deepEqual(records[0], { level: 'info', target: 'console', message: 'x {"a":1}', context: { args: ['x', { a: 1 }] } });
      assert.equal(records[1].level, 'warn');
      assert.equal(records[2].level, 'debug');
      const secretRecord = JSON.stringify(records[3]);
      assert.ok(!secretRecord.includes('sk-secret-1') && !secretRecord.includes('t0k'), secretRecord);
      assert.deepEqual(records[4], {
        level: 'error',
        target: 'window.error',
        message: 'Unhandled frontend error',
        context: { filename: 'app.js', line: 3, column: 9, error: null },
      });
      const rejection = records.find((r) => r.target === 'window.unhandledrejection');
      assert.equal(rejection.message, 'Unhandled promise rejection');
      assert.equal(rejection.context.reason.message, 'late');
    } finally {
      await b.close();
    }
  });

  it('warns once per failed write and never logs the failure itself', async () => {
    const b = await open({ canned: { log_frontend: { error: 'log directory missing' } } });
    try {
      const { page } = b;
      const failures = () => b.warnings.filter((w) => w.startsWith('[logger] failed to write frontend log')).length;
      // The logger's own first record could not be written either: its warning comes first.
      await waitUntil(() => failures() >= 1, 'the warning of the first failed write');
      const before = failures();
      const callsBefore = (await logCalls(page)).length;
      await page.evaluate(() => console.info('y'));
      await waitUntil(() => failures() > before, 'the warning of the failed write');
      // The warning itself is not sent to be logged, so no second one follows.
      await settle();
      assert.equal(failures() - before, 1);
      assert.equal((await logCalls(page)).length - callsBefore, 1);
    } finally {
      await b.close();
    }
  });
});

describe('design', () => {
  it('serves the font from its own origin, three subsets only', async () => {
    const fonts = [];
    const b = await open({
      canned: {},
      beforeLoad: (page) => page.on('request', (r) => r.resourceType() === 'font' && fonts.push(r.url())),
    });
    try {
      // Every font the page asked for has loaded.
      await b.page.evaluate(() => document.fonts.ready.then(() => null));
      assert.ok(fonts.length >= 1);
      for (const url of fonts) {
        assert.equal(new URL(url).origin, suite.server.origin);
        assert.match(url, /inter-(latin|latin-ext|cyrillic)-wght-normal/);
      }
      const families = await b.page.evaluate(() => getComputedStyle(document.body).fontFamily);
      assert.match(families, /^"Inter Variable"/);
    } finally {
      await b.close();
    }
  });

  it('switches the colour tokens with the dark class', async () => {
    const b = await open({ canned: {} });
    try {
      const brand = () => b.page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--brand').trim());
      assert.equal(await brand(), '#00b894');
      await b.page.evaluate(() => document.documentElement.classList.add('dark'));
      assert.equal(await brand(), '#24d6b0');
    } finally {
      await b.close();
    }
  });

  it('drops the home entrance animation when reduced motion is asked for', async () => {
    const b = await open({ canned: {}, beforeLoad: (page) => page.emulateMedia({ reducedMotion: 'reduce' }) });
    try {
      const animation = await b.page.locator('[data-testid=action-scan]').evaluate((el) => getComputedStyle(el).animationName);
      assert.equal(animation, 'none');
    } finally {
      await b.close();
    }
  });
});
