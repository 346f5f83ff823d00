// Starts pellacor-tarnel-serve on a fixture home and drives Debian's Chromium against it.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, rmSync, truncateSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, '..', '..');
export const outDir = join(repoRoot, 'e2e', 'out');

const serveBin = process.env.PELLACOR_SERVE_BIN || join(repoRoot, 'build', 'pellacor-tarnel-serve');

/** A throwaway home in which Full Disk Access reads "granted". */
export function makeFixtureHome() {
  const root = mkdtempSync(join(tmpdir(), 'pellacor-e2e-'));
  const home = join(root, 'home');
  for (const dir of ['Library/Mail', 'Library/Safari', 'Library/Containers', 'Downloads', '.config', '.cache', '.local/share']) {
    mkdirSync(join(home, dir), { recursive: true });
  }
  return { root, home };
}

/** HOME and the XDG folders inside a fixture home, so nothing reads the real user's folders. */
export function homeEnv(home) {
  return {
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_STATE_HOME: join(home, '.local/state'),
  };
}

export function writeFixtureFile(home, relativePath, bytes = 1024) {
  const path = join(home, relativePath);
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, Buffer.alloc(bytes, 7));
  return path;
}

/** A large file that takes no disk space (a hole), for the large-file scan. */
export function writeSparseFile(home, relativePath, bytes) {
  const path = join(home, relativePath);
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, '');
  truncateSync(path, bytes);
  return path;
}

/** Sets a file's access and modification times `days` back; answers its path. */
export function backdate(path, days) {
  const t = Date.now() / 1000 - days * 86400;
  utimesSync(path, t, t);
  return path;
}

// Starts a throwaway, unlocked gnome-keyring on a private D-Bus session, then the server.
const WITH_KEYRING = 'eval "$(printf pellacor-test | gnome-keyring-daemon --unlock --components=secrets)"; export GNOME_KEYRING_CONTROL; exec "$@"';

/**
 * Starts the server; resolves once it printed its address. `systemRoot` stands in for
 * the system folders the one-click plan looks at; `args` are further options; `keyring`
 * runs it with its own Secret Service, so API keys can be saved.
 */
export async function startServer({ home, root, systemRoot, args = [], keyring = false } = makeFixtureHome()) {
  const token = randomBytes(24).toString('hex');
  const serveArgs = ['--port', '0', ...(systemRoot ? ['--system-root', systemRoot] : []), ...args];
  const env = {
    PATH: process.env.PATH ?? '/usr/bin:/bin',
    LANG: 'C.UTF-8',
    ...homeEnv(home),
    PELLACOR_SERVE_TOKEN: token,
  };
  if (keyring) {
    env.XDG_RUNTIME_DIR = join(root, 'run');
    mkdirSync(env.XDG_RUNTIME_DIR, { recursive: true, mode: 0o700 });
  }
  const child = keyring
    ? spawn('dbus-run-session', ['--', 'sh', '-c', WITH_KEYRING, 'sh', serveBin, ...serveArgs], {
        env,
        stdio: ['ignore', 'pipe', 'pipe'],
        // Its own process group: the session bus and the keyring end with the server.
        detached: true,
      })
    : spawn(serveBin, serveArgs, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const url = await new Promise((resolveUrl, reject) => {
    let out = '';
    const onData = (d) => {
      out += d;
      const line = out.split('\n')[0];
      if (out.includes('\n')) {
        child.stdout.off('data', onData);
        resolveUrl(line.trim());
      }
    };
    child.stdout.on('data', onData);
    child.once('exit', (code) => reject(new Error(`server exited ${code}: ${stderr}`)));
    setTimeout(() => reject(new Error('server did not print its address')), 15000).unref();
  });
  const origin = new URL(url).origin;
  const exited = new Promise((r) => child.once('exit', r));
  return {
    url,
    origin,
    token,
    home,
    pid: child.pid,
    /** Calls a command directly, as the page would. */
    async invoke(cmd, args = {}) {
      const res = await fetch(`${origin}/api/invoke/${cmd}`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
        body: JSON.stringify(args),
      });
      return res.json();
    },
    async stop() {
      // Only what this harness started, by its id (with a keyring: its own process group).
      try {
        process.kill(keyring ? -child.pid : child.pid, 'SIGTERM');
      } catch {
        // Already gone.
      }
      await exited;
      rmSync(root, { recursive: true, force: true });
    },
  };
}

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/**
 * Opens a fresh browser profile. `canned` answers chosen commands in the page
 * (values or {error}); every call the page makes is recorded in window.__PELLACOR_CALLS__.
 */
export async function openBrowser({ locale = 'en-US', colorScheme = 'light', storage = {}, canned = null, viewport = { width: 1280, height: 820 } } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'pellacor-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
    locale,
    colorScheme,
    viewport,
    timezoneId: 'UTC',
  });
  await context.addInitScript(
    ({ storage, canned }) => {
      window.__PELLACOR_CALLS__ = [];
      window.__PELLACOR_DIALOGS__ = [];
      if (canned) window.__PELLACOR_CANNED__ = canned;
      // Only on the first load of each test: a reload keeps what the page stored.
      if (!sessionStorage.getItem('e2e.seeded')) {
        sessionStorage.setItem('e2e.seeded', '1');
        for (const [k, v] of Object.entries(storage)) localStorage.setItem(k, v);
      }
    },
    { storage, canned },
  );
  const page = context.pages()[0] ?? (await context.newPage());
  const dialogs = [];
  const consoleErrors = [];
  page.on('dialog', async (dialog) => {
    dialogs.push(dialog.message());
    await dialog.dismiss().catch(() => {});
  });
  page.on('pageerror', (err) => consoleErrors.push(String(err)));
  return {
    context,
    page,
    dialogs,
    consoleErrors,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export async function screenshot(page, name) {
  mkdirSync(outDir, { recursive: true });
  await page.screenshot({ path: join(outDir, `${name}.png`) });
}

/** The page's byte format, for comparing figures with the server's answers. */
export function formatBytes(n) {
  const KiB = 1024;
  const MiB = KiB ** 2;
  const GiB = KiB ** 3;
  if (n >= GiB) return `${n < 10 * GiB ? (n / GiB).toFixed(1) : Math.round(n / GiB)} GB`;
  if (n >= MiB) return `${Math.round(n / MiB)} MB`;
  if (n >= KiB) return `${Math.round(n / KiB)} KB`;
  return `${n} B`;
}
