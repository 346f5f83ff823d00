// The state of the results view's AI card: from the stored analysis, from the
// background analysis' progress events, or local rules when no AI can run.
import type { AiAnalysisProgressEvent, AiAnalysisResult, AiPrefs, AiProviderConfig } from '@/lib/types';
import type { Translate } from '@/i18n/translate';

export type AiCardStatus =
  | { kind: 'checking' }
  // No analysis ran for the scan and none runs: the local rules, without a note.
  | { kind: 'local' }
  | { kind: 'thinking'; message: string; completedBatches?: number | null; totalBatches?: number | null }
  | { kind: 'ready'; result: AiAnalysisResult }
  | { kind: 'fallback'; message: string }
  | { kind: 'error'; message: string }
  | { kind: 'unconfigured'; message: string };

const blank = (text: unknown) => typeof text !== 'string' || text.trim() === '';
const nonEmpty = (text: string | null | undefined): text is string => typeof text === 'string' && text !== '';

/** The local Ollama endpoint: plain HTTP to localhost or 127.0.0.1, port 11434, path empty or /v1. */
export function isLocalOllamaUrl(baseUrl: string): boolean {
  let url: URL;
  try {
    url = new URL(baseUrl.trim());
  } catch {
    return false;
  }
  const path = url.pathname.replace(/\/+$/, '');
  return (
    url.protocol === 'http:' &&
    (url.hostname === 'localhost' || url.hostname === '127.0.0.1') &&
    url.port === '11434' &&
    (path === '' || path === '/v1') &&
    url.username === '' &&
    url.password === '' &&
    url.search === '' &&
    url.hash === ''
  );
}

/** Whether the native side would send analysis requests to this provider. */
export function isUsableProvider(provider: AiProviderConfig): boolean {
  if (blank(provider.baseUrl) || blank(provider.apiKey) || blank(provider.model)) return false;
  return provider.id !== 'ollama' || isLocalOllamaUrl(provider.baseUrl);
}

/**
 * The provider the scan's background analysis uses, by the native rule: the selected
 * one if usable, else "ollama" if usable, else the first usable one.
 */
export function selectAiProvider(prefs: AiPrefs | null | undefined): AiProviderConfig | null {
  const list = Array.isArray(prefs?.aiProviders) ? prefs.aiProviders : [];
  const usableWithId = (id: unknown) => {
    const found = list.find((p) => p.id === id);
    return found && isUsableProvider(found) ? found : null;
  };
  return usableWithId(prefs?.selectedAiProviderId) ?? usableWithId('ollama') ?? list.find(isUsableProvider) ?? null;
}

const hasPicks = (result: AiAnalysisResult | null | undefined): result is AiAnalysisResult =>
  !!result && Array.isArray(result.recommendedItemIds) && result.recommendedItemIds.length > 0;

/** The card after a progress event of this view's scan. */
export function statusFromEvent(event: AiAnalysisProgressEvent, t: Translate): AiCardStatus {
  switch (event.status) {
    case 'finished':
      // A finished analysis without a usable result is a fallback, never endless thinking.
      return hasPicks(event.result) ? { kind: 'ready', result: event.result } : { kind: 'fallback', message: t('results.ai.fallback') };
    case 'fallback':
      return { kind: 'fallback', message: nonEmpty(event.message) ? event.message : t('results.ai.fallback') };
    case 'error':
      return { kind: 'error', message: nonEmpty(event.message) ? event.message : t('results.ai.failed') };
    default: {
      const message = nonEmpty(event.categoryLabel)
        ? t('results.ai.thinkingCategory', { categoryLabel: event.categoryLabel })
        : nonEmpty(event.message)
          ? event.message
          : t('results.ai.thinking');
      return { kind: 'thinking', message, completedBatches: event.completedBatches, totalBatches: event.totalBatches };
    }
  }
}

/**
 * The card after reading the stored analysis of the scan and, when there is none,
 * whether the native side says one is running: only then does the card wait.
 */
export function statusFromStored(result: AiAnalysisResult | null, running: boolean, t: Translate): AiCardStatus {
  if (hasPicks(result)) return { kind: 'ready', result };
  if (result) return { kind: 'fallback', message: t('results.ai.fallback') };
  return running ? { kind: 'thinking', message: t('results.ai.thinking') } : { kind: 'local' };
}

/**
 * Applies the stored answers without undoing what a progress event already told:
 * "still running" only replaces the initial checking state, and "none runs" also ends
 * a wait whose last event was missed, but never a finished, fallen-back or failed card.
 */
export function mergeStoredStatus(current: AiCardStatus, stored: AiCardStatus): AiCardStatus {
  if (stored.kind === 'thinking' && current.kind !== 'checking') return current;
  if (stored.kind === 'local' && current.kind !== 'checking' && current.kind !== 'thinking') return current;
  return stored;
}
