// Page-load benchmark: first contentful paint of the page served by
// pellacor-tarnel-serve, in Debian's Chromium (headless), on a fresh profile (nothing
// cached) and on a reload of the same page (the browser's cache as it stands).
//
//   node e2e/page_load_bench.js [RUNS] [SERVE_BIN ...]
// With several binaries the loads alternate between them (paired), and each gets its
// medians. Prints one line per binary: "<bin> fresh <ms> reload <ms>".
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { rmSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { homeEnv, makeFixtureHome, repoRoot } from './lib/harness.js';

const runs = Number(process.argv[2] ?? 7);
const bins = process.argv.length > 3 ? process.argv.slice(3) : [join(repoRoot, 'build', 'pellacor-tarnel-serve')];

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Starts `bin` on a throwaway home; resolves with its address and a stop function.
async function startServer(bin) {
  const { root, home } = makeFixtureHome();
  const child = spawn(bin, ['--port', '0'], {
    env: { PATH: process.env.PATH ?? '/usr/bin:/bin', LANG: 'C.UTF-8', ...homeEnv(home), PELLACOR_SERVE_TOKEN: randomBytes(24).toString('hex') },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const exited = new Promise((r) => child.once('exit', r));
  const url = await new Promise((resolveUrl, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolveUrl(out.split('\n')[0].trim());
    });
    child.once('exit', (code) => reject(new Error(`server exited ${code}`)));
  });
  return {
    url,
    async stop() {
      // Only the server started here, by its own id.
      child.kill('SIGTERM');
      await exited;
      rmSync(root, { recursive: true, force: true });
    },
  };
}

// The paint entry, waiting for it when the page has not painted yet.
const firstContentfulPaint = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve) => {
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) if (e.name === 'first-contentful-paint') resolve(e.startTime);
        }).observe({ type: 'paint', buffered: true });
      }),
  );

async function measure(bin) {
  const server = await startServer(bin);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
  try {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(server.url, { waitUntil: 'load' });
    const fresh = await firstContentfulPaint(page);
    await page.reload({ waitUntil: 'load' });
    const reload = await firstContentfulPaint(page);
    await context.close();
    return { fresh, reload };
  } finally {
    await browser.close();
    await server.stop();
  }
}

const results = bins.map(() => ({ fresh: [], reload: [] }));
await measure(bins[0]); // warms the browser binary and the page files in the page cache
for (let r = 0; r < runs; ++r) {
  for (let b = 0; b < bins.length; ++b) {
    const { fresh, reload } = await measure(bins[b]);
    results[b].fresh.push(fresh);
    results[b].reload.push(reload);
  }
}
bins.forEach((bin, b) => {
  console.log(`${bin} fresh ${median(results[b].fresh).toFixed(0)} reload ${median(results[b].reload).toFixed(0)}`);
});
