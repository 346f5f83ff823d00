import { describe, expect, it } from 'vitest';
import type { AiProviderConfig } from '@/lib/types';
import {
  BUILTIN_PROVIDERS,
  LOCAL_OLLAMA_URL,
  canDelete,
  deleteSelectedProvider,
  detectedModels,
  detectedNoModels,
  editProviderField,
  normalizeProviders,
  ollamaState,
  pickedOllamaModel,
  providerDisplayName,
  selectedProvider,
  type OllamaModel,
} from './aiProviders';
import { pageDefaultPrefs, type Prefs } from './prefs';

const provider = (id: string, fields: Partial<AiProviderConfig> = {}): AiProviderConfig => ({
  id,
  name: id,
  baseUrl: `https://${id}.example/v1`,
  apiKey: '',
  model: '',
  ...fields,
});
const prefsWith = (aiProviders: AiProviderConfig[], selectedAiProviderId = 'openai'): Prefs => ({
  ...pageDefaultPrefs(),
  aiProviders,
  selectedAiProviderId,
});
const installed = (...ids: string[]): OllamaModel[] => ids.map((id) => ({ id, name: id, size: null }));
const ids = (prefs: Prefs) => prefs.aiProviders.map((p) => p.id);
const ollamaOf = (prefs: Prefs) => prefs.aiProviders.find((p) => p.id === 'ollama')!;

describe('normalizeProviders', () => {
  it('appends the missing built-ins in order after the stored ones and reports the change', () => {
    const { prefs, changed } = normalizeProviders(prefsWith([provider('openai', { apiKey: 'k' })]));
    expect(ids(prefs)).toEqual(['openai', 'ollama', 'claude', 'gemini', 'deepseek', 'custom']);
    expect(prefs.aiProviders[0].apiKey).toBe('k');
    expect(changed).toBe(true);
  });

  it('forces the ollama entry local with its placeholder key, keeping its model; an empty selection becomes ollama', () => {
    const stored = [...BUILTIN_PROVIDERS.map((p) => ({ ...p }))];
    stored[0] = { id: 'ollama', name: 'Mine', baseUrl: 'http://evil.example:11434/v1', apiKey: 'secret', model: 'qwen' };
    const { prefs, changed } = normalizeProviders(prefsWith(stored, ''));
    expect(ollamaOf(prefs)).toEqual({ id: 'ollama', name: 'Ollama', baseUrl: LOCAL_OLLAMA_URL, apiKey: 'ollama', model: 'qwen' });
    expect(prefs.selectedAiProviderId).toBe('ollama');
    expect(changed).toBe(false);
  });
});

describe('provider edits', () => {
  it('deleting the selected provider selects the first remaining one; ollama and a last provider stay', () => {
    const prefs = prefsWith([provider('ollama'), provider('a'), provider('b')], 'b');
    const after = { ...prefs, ...deleteSelectedProvider(prefs) };
    expect(ids(after)).toEqual(['ollama', 'a']);
    expect(after.selectedAiProviderId).toBe('ollama');
    expect(canDelete(after, selectedProvider(after))).toBe(false);
    const single = prefsWith([provider('a')], 'a');
    expect(deleteSelectedProvider(single)).toBeNull();
  });

  it('edits one field of the named provider; the ollama entry is read-only', () => {
    const prefs = prefsWith([provider('ollama'), provider('a')], 'a');
    expect(editProviderField('a', 'apiKey', 'sk-1')(prefs)?.aiProviders?.[1].apiKey).toBe('sk-1');
    expect(editProviderField('ollama', 'model', 'x')(prefs)).toBeNull();
  });

  it('names providers for display', () => {
    const t = (key: string) => `<${key}>`;
    expect(providerDisplayName(null, t)).toBe('<settings.ai.unnamedProvider>');
    expect(providerDisplayName(provider('custom'), t)).toBe('<settings.provider.custom>');
    expect(providerDisplayName(provider('x', { name: '' }), t)).toBe('<settings.ai.unnamedProvider>');
    expect(providerDisplayName(provider('x', { name: 'Mine' }), t)).toBe('Mine');
  });
});

describe('ollama detection', () => {
  it('takes the first installed model and moves an unusable selection to ollama', () => {
    const { prefs, current } = detectedModels(prefsWith([provider('openai')], 'openai'), installed('a', 'b'));
    expect(current).toBe('');
    expect(ollamaOf(prefs).model).toBe('a');
    expect(prefs.selectedAiProviderId).toBe('ollama');
  });

  it('keeps a usable selection and a saved model, even one not installed', () => {
    const usable = provider('openai', { apiKey: 'k', model: 'gpt' });
    const { prefs, current } = detectedModels(prefsWith([usable, provider('ollama', { model: 'x' })], 'openai'), installed('a'));
    expect(current).toBe('x');
    expect(ollamaOf(prefs).model).toBe('x');
    expect(prefs.selectedAiProviderId).toBe('openai');
    expect(ollamaState(false, { running: true, baseUrl: '', message: '', error: null }, installed('a'), 'x')).toBe('error');
  });

  it('empties the model without installed ones; picking one selects ollama', () => {
    expect(ollamaOf(detectedNoModels(prefsWith([provider('ollama', { model: 'x' })]))).model).toBe('');
    const picked = pickedOllamaModel(prefsWith([provider('openai')]), ' b ');
    expect(ollamaOf(picked).model).toBe('b');
    expect(picked.selectedAiProviderId).toBe('ollama');
  });

  it('derives the badge state', () => {
    const running = { running: true, baseUrl: '', message: '', error: null };
    expect(ollamaState(true, running, [], '')).toBe('checking');
    expect(ollamaState(false, null, [], '')).toBe('unchecked');
    expect(ollamaState(false, { ...running, running: false }, [], '')).toBe('stopped');
    expect(ollamaState(false, running, [], '')).toBe('noModels');
    expect(ollamaState(false, running, installed('a'), 'a')).toBe('running');
  });
});
