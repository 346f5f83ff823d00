import { describe, expect, it } from 'vitest';
import type { AiAnalysisProgressEvent, AiAnalysisResult, AiProviderConfig } from '@/lib/types';
import { translate } from '@/i18n/translate';
import { isLocalOllamaUrl, mergeStoredStatus, selectAiProvider, statusFromEvent, statusFromStored } from './aiCard';

const t = (key: string, values?: Record<string, string | number>) => translate('en-US', key, values);
const provider = (id: string, extra: Partial<AiProviderConfig> = {}): AiProviderConfig => ({
  id,
  name: id,
  baseUrl: 'https://api.example.com/v1',
  apiKey: 'k',
  model: 'm',
  ...extra,
});
const result = (ids: string[]): AiAnalysisResult => ({
  summary: 's',
  recommendedItemIds: ids,
  excludedItemIds: [],
  riskWarnings: [],
  reasoning: [],
  targetFreedBytes: 0,
  requiresUserReview: false,
  items: [],
});
const event = (extra: Partial<AiAnalysisProgressEvent>): AiAnalysisProgressEvent => ({
  scanId: 's',
  status: 'analyzing',
  categoryId: null,
  categoryLabel: null,
  completedBatches: 0,
  totalBatches: null,
  result: null,
  message: null,
  ...extra,
});

describe('provider choice follows the native rule', () => {
  const ollama = provider('ollama', { baseUrl: 'http://127.0.0.1:11434', apiKey: 'ollama', model: 'qwen' });

  it.each([
    ['the selected provider when usable', { aiProviders: [provider('a'), provider('b')], selectedAiProviderId: 'b' }, 'b'],
    ['ollama when the selected one has no key', { aiProviders: [provider('a', { apiKey: ' ' }), ollama], selectedAiProviderId: 'a' }, 'ollama'],
    ['the first usable when neither is', { aiProviders: [provider('a', { model: '' }), provider('b')], selectedAiProviderId: 'a' }, 'b'],
    ['none when nothing is usable', { aiProviders: [provider('a', { baseUrl: '' })], selectedAiProviderId: 'a' }, null],
    ['none without a list', {}, null],
    ['not an ollama entry pointing elsewhere', { aiProviders: [provider('ollama', { baseUrl: 'http://evil.example:11434' })], selectedAiProviderId: 'ollama' }, null],
  ])('%s', (_name, prefs, expected) => {
    expect(selectAiProvider(prefs)?.id ?? null).toBe(expected);
  });

  it.each([
    ['http://localhost:11434', true],
    ['http://127.0.0.1:11434/v1/', true],
    ['https://localhost:11434', false],
    ['http://localhost:11435', false],
    ['http://localhost:11434/api', false],
    ['http://localhost', false],
    ['not a url', false],
  ])('ollama address %s → %s', (url, ok) => {
    expect(isLocalOllamaUrl(url)).toBe(ok);
  });
});

describe('card status', () => {
  it('turns ready on a finished event with picks, fallback without', () => {
    expect(statusFromEvent(event({ status: 'finished', result: result(['x']) }), t).kind).toBe('ready');
    expect(statusFromEvent(event({ status: 'finished', result: result([]) }), t)).toEqual({ kind: 'fallback', message: t('results.ai.fallback') });
    expect(statusFromEvent(event({ status: 'finished' }), t).kind).toBe('fallback');
  });

  it('shows the native message of a fallback or error, else its own text', () => {
    expect(statusFromEvent(event({ status: 'fallback', message: 'AI 没有返回可用建议' }), t)).toEqual({ kind: 'fallback', message: 'AI 没有返回可用建议' });
    expect(statusFromEvent(event({ status: 'error' }), t)).toEqual({ kind: 'error', message: 'AI failed. Using local rules.' });
  });

  it('names the category being analysed', () => {
    const s = statusFromEvent(event({ categoryLabel: '系统缓存', message: 'x', completedBatches: 1, totalBatches: 3 }), t);
    expect(s).toEqual({ kind: 'thinking', message: 'AI analyzing "系统缓存".', completedBatches: 1, totalBatches: 3 });
    expect(statusFromEvent(event({ message: 'm' }), t)).toMatchObject({ message: 'm' });
  });

  it('reads the stored result, and "not yet" never undoes an event', () => {
    expect(statusFromStored(result(['a']), false, t).kind).toBe('ready');
    expect(statusFromStored(result([]), false, t).kind).toBe('fallback');
    const waiting = statusFromStored(null, true, t);
    expect(waiting.kind).toBe('thinking');
    expect(mergeStoredStatus({ kind: 'checking' }, waiting)).toBe(waiting);
    const ready = { kind: 'ready' as const, result: result(['a']) };
    expect(mergeStoredStatus(ready, waiting)).toBe(ready);
  });

  it('waits only while an analysis runs: without one the local card, which ends a wait but no answer', () => {
    const none = statusFromStored(null, false, t);
    expect(none).toEqual({ kind: 'local' });
    const heard = statusFromEvent(event({ categoryLabel: '系统缓存' }), t);
    const table: [string, Parameters<typeof mergeStoredStatus>[0], Parameters<typeof mergeStoredStatus>[0]][] = [
      ['checking', { kind: 'checking' }, none],
      ['a wait whose end was missed', heard, none],
      ['a finished analysis', { kind: 'ready', result: result(['a']) }, { kind: 'ready', result: result(['a']) }],
      ['a fallback', { kind: 'fallback', message: 'm' }, { kind: 'fallback', message: 'm' }],
      ['a failure', { kind: 'error', message: 'm' }, { kind: 'error', message: 'm' }],
    ];
    for (const [name, current, expected] of table) expect(mergeStoredStatus(current, none), name).toEqual(expected);
  });
});
