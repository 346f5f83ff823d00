// An event stream that connects late: the page starts a scan, a clean or a one-click run
// only once its stream is open, so even the final event of a job that ends at once
// reaches it, and the history already holds the job when the page sees it end.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { makeFixtureHome, writeFixtureFile } from '../lib/harness.js';
import { callsOf } from '../lib/scanFixtures.js';
import { serverForSuite, withPage } from '../lib/session.js';
import { settle } from '../lib/waits.js';

const MiB = 1024 ** 2;

/**
 * Holds the page's event stream requests while `hold()` is in force; `release()` lets
 * the held ones and every later one through.
 */
async function lateEventStreams(page) {
  let held = false;
  let waiting = [];
  await page.route('**/api/events', (route) => {
    if (held) waiting.push(route);
    else void route.continue().catch(() => undefined);
  });
  return {
    hold: () => {
      held = true;
    },
    release: () => {
      held = false;
      for (const route of waiting) void route.continue().catch(() => undefined);
      waiting = [];
    },
  };
}

/** Holds the stream, runs `start`, checks `command` was not sent meanwhile, then lets the stream open. */
async function startWithLateStream(page, streams, command, start) {
  streams.hold();
  await page.reload();
  await page.getByTestId('view-overview').waitFor();
  await start();
  await settle();
  assert.deepEqual(await callsOf(page, command), [], `${command} waits for the event stream`);
  streams.release();
}

describe('jobs followed over an event stream that connects late', () => {
  const suite = serverForSuite(() => {
    const fixture = makeFixtureHome();
    writeFixtureFile(fixture.home, 'Library/Caches/com.example.Late/cache.db', 2 * MiB);
    writeFixtureFile(fixture.home, 'Library/Caches/com.example.Later/blob', 1 * MiB);
    // The one-click run's access probes.
    for (const probe of ['Library/Mail', 'Library/Safari', 'Library/Containers']) mkdirSync(join(fixture.home, probe), { recursive: true });
    return fixture;
  });

  it('starts each job once the stream is open and sees its end', async () => {
    const { server, fixture } = suite;
    let streams;
    const beforeLoad = async (page) => {
      streams = await lateEventStreams(page);
    };
    await withPage(server.url, { canned: {}, beforeLoad }, async (b) => {
      const { page } = b;

      await startWithLateStream(page, streams, 'start_scan', async () => {
        await page.locator('[data-nav="scan"]').click();
        await page.locator('[data-testid=view-scanning][data-status=setup]').waitFor();
        await page.getByTestId('scan-start').click();
      });
      await page.getByTestId('view-results').waitFor({ timeout: 60000 });

      await startWithLateStream(page, streams, 'clean_items', async () => {
        await page.locator('[data-testid=view-overview] button[data-category="system-cache"]').click();
        await page.getByTestId('category-back').click();
        await page.getByTestId('view-results').waitFor();
        await page.getByTestId('results-clean').click();
        await page.getByTestId('view-cleaning').waitFor();
      });
      await page.getByTestId('cleaning-summary').waitFor({ timeout: 30000 });
      assert.equal(await page.getByTestId('cleaning-summary-title').textContent(), 'Cleanup Complete');
      assert.equal(existsSync(join(fixture.home, 'Library/Caches/com.example.Late')), false);
      // Written before the final event: there as soon as the page saw the clean end.
      const [{ request }] = await callsOf(page, 'clean_items');
      const history = (await server.invoke('get_clean_history')).value;
      assert.equal(history[0]?.kind, 'clean');
      assert.equal(history[0].itemCount, request.itemIds.length);

      writeFixtureFile(fixture.home, 'Library/Caches/com.example.OneClick/data.bin', 1 * MiB);
      await startWithLateStream(page, streams, 'execute_deep_clean_plan', async () => {
        await page.locator('[data-nav="presets"]').click();
        await page.getByTestId('presets-start').click();
        await page.locator('[data-testid=view-presets][data-screen=plan][data-planning=false]').waitFor({ timeout: 60000 });
        await page.getByTestId('presets-execute').click();
      });
      await page.locator('[data-testid=presets-status][data-state=result]').waitFor({ timeout: 60000 });
      assert.equal(existsSync(join(fixture.home, 'Library/Caches/com.example.OneClick')), false);
      assert.equal((await server.invoke('get_clean_history')).value[0]?.kind, 'deep-clean');
      assert.deepEqual(b.consoleErrors, []);
    });
  });
});
