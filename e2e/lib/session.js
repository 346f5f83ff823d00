// What the browser tests set up again and again: a server on a fixture home for a
// suite's tests, and a fresh browser on its page, shown once the overview is drawn.
import { after, before } from 'node:test';
import { makeFixtureHome, openBrowser, startServer } from './harness.js';

/**
 * Starts a server before the suite's tests and stops it after them. `makeOptions`
 * answers startServer's options (a fixture home by default; it may be async, and it
 * runs after the hooks registered before this call). The answer's `server` and
 * `fixture` (those options) are filled in once the server runs.
 */
export function serverForSuite(makeOptions = makeFixtureHome) {
  const suite = { server: null, fixture: null };
  before(async () => {
    suite.fixture = await makeOptions();
    suite.server = await startServer(suite.fixture);
  });
  after(async () => {
    await suite.server?.stop();
  });
  return suite;
}

/**
 * A fresh browser (openBrowser's options) on `url`, answered once the overview is drawn.
 * `beforeLoad` runs with the page before it loads (routes, listeners, media).
 */
export async function openPage(url, { beforeLoad, ...options } = {}) {
  const b = await openBrowser(options);
  try {
    await beforeLoad?.(b.page);
    await b.page.goto(url);
    await b.page.getByTestId('view-overview').waitFor();
    return b;
  } catch (err) {
    await b.close();
    throw err;
  }
}

/** Runs `body` with a browser from openPage, and closes the browser however `body` ends. */
export async function withPage(url, options, body) {
  const b = await openPage(url, options);
  try {
    return await body(b);
  } finally {
    await b.close();
  }
}
