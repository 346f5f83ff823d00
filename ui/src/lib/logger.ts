// Forwards the page's console output and uncaught errors to the native log.
import { logFrontend, type FrontendLogRequest } from './commands';

type Level = FrontendLogRequest['level'];

const SECRET_NAME = /(api[-_]?key|token|authorization|password|secret)/i;

/** Member names whose values never leave the page in a log record. */
export function isSecretName(name: string): boolean {
  return SECRET_NAME.test(name);
}

function redactingReplacer(key: string, value: unknown): unknown {
  if (key !== '' && isSecretName(key)) return '[redacted]';
  return value;
}

/** The text of one logged argument. */
export function argumentText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return `${value.name}: ${value.message}`;
  try {
    const json = JSON.stringify(value, redactingReplacer);
    return json === undefined ? String(value) : json;
  } catch {
    return String(value);
  }
}

/** The log form of one argument: JSON-ready, secrets replaced. */
export function logForm(value: unknown): unknown {
  if (value instanceof Error) return { name: value.name, message: value.message, stack: value.stack ?? null };
  try {
    const json = JSON.stringify(value, redactingReplacer);
    if (json === undefined) return argumentText(value);
    return JSON.parse(json);
  } catch {
    return argumentText(value);
  }
}

let keptWarn: (...args: unknown[]) => void = (...args) => console.warn(...args);

export function sendFrontendLog(level: Level, target: string, message: string, context?: unknown): void {
  const request: FrontendLogRequest = { level, target, message };
  if (context !== undefined) request.context = logForm(context);
  logFrontend(request).catch((err) => {
    keptWarn('[logger] failed to write frontend log', err);
  });
}

let installed = false;

export function installFrontendLogger(): void {
  if (installed) return;
  installed = true;
  const levels: [keyof Console & ('debug' | 'info' | 'log' | 'warn' | 'error'), Level][] = [
    ['debug', 'debug'],
    ['info', 'info'],
    ['log', 'info'],
    ['warn', 'warn'],
    ['error', 'error'],
  ];
  const kept = Object.fromEntries(levels.map(([name]) => [name, console[name].bind(console)])) as Record<
    string,
    (...args: unknown[]) => void
  >;
  keptWarn = kept.warn;
  for (const [name, level] of levels) {
    console[name] = (...args: unknown[]) => {
      kept[name](...args);
      sendFrontendLog(level, 'console', args.map(argumentText).join(' '), { args: args.map(logForm) });
    };
  }
  window.addEventListener('error', (event: ErrorEvent) => {
    sendFrontendLog('error', 'window.error', event.message || 'Unhandled frontend error', {
      filename: event.filename ?? '',
      line: event.lineno ?? 0,
      column: event.colno ?? 0,
      error: logForm(event.error ?? null),
    });
  });
  window.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => {
    sendFrontendLog('error', 'window.unhandledrejection', 'Unhandled promise rejection', {
      reason: logForm(event.reason ?? null),
    });
  });
  sendFrontendLog('info', 'logger', 'Frontend logger installed');
}
