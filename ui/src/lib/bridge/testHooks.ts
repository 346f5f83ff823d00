// Hooks for the browser tests, present only when a test has put canned answers in
// place before the page loads: canned command answers, the record of calls, events
// sent into the page, and routes followed as if another view had asked.
import { dispatchEvent } from './eventHub';
import { rejectionText, type Args } from './protocol';

export type CannedAnswer =
  | { value: unknown }
  | { error: string }
  | { hold: true }
  | ((args: Args) => unknown);

declare global {
  interface Window {
    __PELLACOR_CANNED__?: Record<string, CannedAnswer>;
    __PELLACOR_CALLS__?: { cmd: string; args: Args }[];
    __PELLACOR_EMIT__?: (name: string, payload: unknown) => void;
    __PELLACOR_ROUTE__?: (target: unknown) => void;
  }
}

export function installEmitHook(): void {
  if (window.__PELLACOR_CANNED__) window.__PELLACOR_EMIT__ = dispatchEvent;
}

/** Installs the route hook while a test runs; answers the function that removes it. */
export function installRouteHook(follow: (target: unknown) => void): () => void {
  if (!window.__PELLACOR_CANNED__) return () => undefined;
  window.__PELLACOR_ROUTE__ = follow;
  return () => {
    delete window.__PELLACOR_ROUTE__;
  };
}

export function recordCall(cmd: string, args: Args): void {
  const calls = window.__PELLACOR_CALLS__;
  if (Array.isArray(calls)) calls.push({ cmd, args });
}

async function cannedAnswer(answer: CannedAnswer, args: Args): Promise<unknown> {
  if (typeof answer === 'function') {
    try {
      return await answer(args);
    } catch (err) {
      throw rejectionText(err);
    }
  }
  if ('hold' in answer) return new Promise(() => {});
  if ('error' in answer) throw answer.error;
  return answer.value;
}

/** The canned answer for `cmd`, or null when the test left it to the native side. */
export function cannedAnswerFor(cmd: string, args: Args): Promise<unknown> | null {
  const canned = window.__PELLACOR_CANNED__;
  if (!canned || !Object.prototype.hasOwnProperty.call(canned, cmd)) return null;
  return cannedAnswer(canned[cmd], args);
}
