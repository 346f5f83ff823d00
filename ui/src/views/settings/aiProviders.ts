// The AI tab's rules over the preferences: the built-in providers, normalising a stored
// list, the derived states, and each edit as a function of the record held when it is
// applied (so edits made before the stored record answered apply on top of it).
import type { AiProviderConfig } from '@/lib/types';
import type { Prefs } from './prefs';

export const OLLAMA_ID = 'ollama';
/** The local Ollama endpoint the "ollama" entry always carries, and its fixed placeholder key. */
export const LOCAL_OLLAMA_URL = 'http://localhost:11434/v1';
export const OLLAMA_TOKEN = 'ollama';
export const OLLAMA_DOWNLOAD_URL = 'https://ollama.com/download';
export const OLLAMA_PULL_COMMAND = 'ollama pull qwen2.5:7b';

export const BUILTIN_PROVIDERS: readonly AiProviderConfig[] = [
  { id: OLLAMA_ID, name: 'Ollama', baseUrl: LOCAL_OLLAMA_URL, apiKey: OLLAMA_TOKEN, model: '' },
  { id: 'openai', name: 'OpenAI', baseUrl: 'https://api.openai.com/v1', apiKey: '', model: '' },
  { id: 'claude', name: 'Claude', baseUrl: 'https://api.anthropic.com/v1', apiKey: '', model: '' },
  { id: 'gemini', name: 'Gemini', baseUrl: 'https://generativelanguage.googleapis.com/v1beta', apiKey: '', model: '' },
  { id: 'deepseek', name: 'DeepSeek', baseUrl: 'https://api.deepseek.com/v1', apiKey: '', model: '' },
  { id: 'custom', name: 'Custom OpenAI-compatible', baseUrl: '', apiKey: '', model: '' },
];

export interface OllamaStatus {
  running: boolean;
  baseUrl: string;
  message: string;
  error: string | null;
}

export interface OllamaModel {
  id: string;
  name: string;
  size: number | null;
  modifiedAt?: string | null;
}

export interface AiModelOption {
  id: string;
  label: string;
}

export type OllamaState = 'checking' | 'running' | 'noModels' | 'error' | 'stopped' | 'unchecked';

const blank = (text: string | undefined) => (text ?? '').trim() === '';

const ollamaEntry = (model: string): AiProviderConfig => ({ ...BUILTIN_PROVIDERS[0], model });

const providersOf = (prefs: Prefs): AiProviderConfig[] => (Array.isArray(prefs.aiProviders) ? prefs.aiProviders : []);

/** Missing built-ins appended in order, the Ollama entry forced local, an empty selection made "ollama". */
export function normalizeProviders(prefs: Prefs): { prefs: Prefs; changed: boolean } {
  const list = providersOf(prefs);
  const ids = new Set(list.map((p) => p.id));
  const aiProviders = [...list, ...BUILTIN_PROVIDERS.filter((p) => !ids.has(p.id)).map((p) => ({ ...p }))].map((p) =>
    p.id === OLLAMA_ID ? ollamaEntry(p.model) : p,
  );
  const selectedAiProviderId = prefs.selectedAiProviderId === '' ? OLLAMA_ID : prefs.selectedAiProviderId;
  return { prefs: { ...prefs, aiProviders, selectedAiProviderId }, changed: aiProviders.length !== list.length };
}

export function selectedProvider(prefs: Prefs): AiProviderConfig | null {
  const list = providersOf(prefs);
  return list.find((p) => p.id === prefs.selectedAiProviderId) ?? list[0] ?? null;
}

export const isUsable = (p: AiProviderConfig | null): boolean =>
  !!p && !blank(p.baseUrl) && !blank(p.apiKey) && !blank(p.model);
export const isFetchable = (p: AiProviderConfig | null): boolean => !!p && !blank(p.baseUrl) && !blank(p.apiKey);

/** The text key or literal name to show for a provider. */
export function providerDisplayName(p: AiProviderConfig | null, t: (key: 'settings.ai.unnamedProvider' | 'settings.provider.custom') => string): string {
  if (!p) return t('settings.ai.unnamedProvider');
  if (p.id === 'custom') return t('settings.provider.custom');
  return p.name === '' ? t('settings.ai.unnamedProvider') : p.name;
}

export function ollamaModel(prefs: Prefs): string {
  return providersOf(prefs).find((p) => p.id === OLLAMA_ID)?.model.trim() ?? '';
}

export function isOllamaModelMissing(model: string, installed: readonly OllamaModel[]): boolean {
  return model !== '' && installed.length > 0 && !installed.some((m) => m.id === model);
}

export function ollamaState(detecting: boolean, status: OllamaStatus | null, installed: readonly OllamaModel[], model: string): OllamaState {
  if (detecting) return 'checking';
  if (!status) return 'unchecked';
  if (!status.running) return 'stopped';
  if (installed.length === 0) return 'noModels';
  return isOllamaModelMissing(model, installed) ? 'error' : 'running';
}

// ---- Edits -------------------------------------------------------------------------

export const addProvider =
  (id: string, name: string) =>
  (prefs: Prefs): Partial<Prefs> => ({
    aiProviders: [...providersOf(prefs), { id, name, baseUrl: '', apiKey: '', model: '' }],
    selectedAiProviderId: id,
  });

export const canDelete = (prefs: Prefs, p: AiProviderConfig | null): boolean =>
  !!p && p.id !== OLLAMA_ID && providersOf(prefs).length > 1;

/** Removes the selected provider; the first remaining one becomes selected. */
export const deleteSelectedProvider = (prefs: Prefs): Partial<Prefs> | null => {
  const target = selectedProvider(prefs);
  if (!canDelete(prefs, target)) return null;
  const aiProviders = providersOf(prefs).filter((p) => p !== target);
  const wasSelected = prefs.selectedAiProviderId === target!.id;
  return { aiProviders, selectedAiProviderId: wasSelected ? (aiProviders[0]?.id ?? '') : prefs.selectedAiProviderId };
};

export const selectProvider = (id: string) => (): Partial<Prefs> => ({ selectedAiProviderId: id });

export type ProviderField = 'name' | 'baseUrl' | 'apiKey' | 'model';

/** Changes one field of the provider at `index` with `id`; the Ollama entry is read-only. */
export const editProviderField =
  (id: string, field: ProviderField, value: string) =>
  (prefs: Prefs): Partial<Prefs> | null => {
    if (id === OLLAMA_ID) return null;
    const list = providersOf(prefs);
    const index = list.findIndex((p) => p.id === id);
    if (index < 0) return null;
    const aiProviders = list.map((p, i) => (i === index ? { ...p, [field]: value } : p));
    return { aiProviders };
  };

const withOllamaModel = (prefs: Prefs, model: string): Prefs => ({
  ...prefs,
  aiProviders: providersOf(prefs).map((p) => (p.id === OLLAMA_ID ? ollamaEntry(model) : p)),
});

/** Detection found no installed model: the Ollama entry's model is emptied. */
export const detectedNoModels = (prefs: Prefs): Prefs => withOllamaModel(normalizeProviders(prefs).prefs, '');

/**
 * Detection found models: the Ollama entry keeps its model, or takes the first installed
 * one when it has none; an unusable selection moves to "ollama". Also answers the model
 * the entry had, so the caller can tell a missing one.
 */
export function detectedModels(prefs: Prefs, installed: readonly OllamaModel[]): { prefs: Prefs; current: string } {
  const normalized = normalizeProviders(prefs).prefs;
  const current = ollamaModel(normalized);
  const wasUsable = isUsable(selectedProvider(normalized));
  const next = withOllamaModel(normalized, current === '' ? installed[0].id : current);
  return { prefs: wasUsable ? next : { ...next, selectedAiProviderId: OLLAMA_ID }, current };
}

/** Picking an installed model selects the Ollama entry with it. */
export const pickedOllamaModel = (prefs: Prefs, model: string): Prefs => ({
  ...withOllamaModel(normalizeProviders(prefs).prefs, model.trim()),
  selectedAiProviderId: OLLAMA_ID,
});

export function newProviderId(): string {
  return typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function' ? crypto.randomUUID() : `provider-${Date.now()}`;
}
