// The AI tab of Settings: the local Ollama section, then the provider list and its form.
// Every edit goes through the view's preferences and is saved at once.
import { useState } from 'react';
import { Icon } from '@/components/Icon';
import { Alert } from '@/components/ui/alert';
import { Badge, type BadgeVariant } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { cn } from '@/components/ui/cn';
import { Input } from '@/components/ui/input';
import { openExternal } from '@/lib/bridge';
import { fetchAiModels, testAiProvider } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import type { AiProviderConfig } from '@/lib/types';
import { useI18n } from '@/i18n/I18nProvider';
import { formatBytes } from '@/i18n/format';
import {
  OLLAMA_DOWNLOAD_URL,
  OLLAMA_ID,
  OLLAMA_PULL_COMMAND,
  addProvider,
  canDelete,
  deleteSelectedProvider,
  editProviderField,
  isFetchable,
  isOllamaModelMissing,
  isUsable,
  newProviderId,
  ollamaModel,
  ollamaState,
  providerDisplayName,
  selectProvider,
  selectedProvider,
  type AiModelOption,
  type OllamaState,
  type ProviderField,
} from './aiProviders';
import { ControlGroup, SettingsRow } from './SettingsRow';
import type { OllamaHandle } from './useOllama';
import type { PrefsHandle } from './usePrefs';

const STATE_BADGE: Record<OllamaState, BadgeVariant> = {
  running: 'success',
  checking: 'muted',
  unchecked: 'muted',
  noModels: 'destructive',
  error: 'destructive',
  stopped: 'destructive',
};

export function AiTab({ prefs, updatePrefs, ollama }: Pick<PrefsHandle, 'prefs' | 'updatePrefs'> & { ollama: OllamaHandle }) {
  return (
    <div className="card overflow-hidden" data-testid="ai-tab">
      <OllamaSection prefs={prefs} ollama={ollama} />
      <ProviderPart prefs={prefs} updatePrefs={updatePrefs} />
    </div>
  );
}

function OllamaSection({ prefs, ollama }: { prefs: PrefsHandle['prefs']; ollama: OllamaHandle }) {
  const { t } = useI18n();
  const model = ollamaModel(prefs);
  const state = ollamaState(ollama.detecting, ollama.status, ollama.models, model);
  const missing = isOllamaModelMissing(model, ollama.models);
  return (
    <section className="border-b border-hairline bg-[var(--wash-brand)] px-5 py-4" data-testid="ollama-section">
      <div className="flex items-start justify-between gap-4">
        <div className="min-w-0">
          <div className="flex items-center gap-2 text-callout font-semibold">
            {t('settings.ollama.title')}
            <Badge variant={STATE_BADGE[state]} data-testid="ollama-state" data-state={state}>
              {t(`settings.ollama.state.${state}`)}
            </Badge>
          </div>
          <div className="mt-0.5 text-footnote text-ink-2">{t('settings.ollama.subtitle')}</div>
        </div>
        <div className="flex flex-none gap-2">
          <Button variant="secondary" size="sm" disabled={ollama.detecting || ollama.testing} onClick={ollama.detect} data-testid="ollama-refresh">
            {ollama.detecting && <Icon name="refresh" size={12} className="animate-spin" />}
            {ollama.detecting ? t('settings.ollama.state.checking') : t('settings.ollama.refresh')}
          </Button>
          <Button
            variant="secondary"
            size="sm"
            disabled={ollama.testing || ollama.detecting || model === ''}
            onClick={ollama.testModel}
            data-testid="ollama-test"
          >
            {ollama.testing ? t('settings.ollama.testing') : t('settings.ollama.testModel')}
          </Button>
        </div>
      </div>
      <div className="mt-3">
        <ControlGroup label={t('settings.ollama.currentModel')}>
          <div className="grid grid-cols-2 gap-3">
            <div>
              <div className="mb-1 text-caption text-ink-3">{t('settings.ollama.currentModel')}</div>
              <div
                role="listbox"
                aria-label={t('settings.ollama.currentModel')}
                aria-disabled={ollama.models.length === 0 || ollama.detecting}
                className="scroll max-h-[148px] min-h-8 rounded-[var(--radius-control)] border border-hairline bg-card p-1"
                data-testid="ollama-models"
              >
                {ollama.models.map((m) => (
                  <button
                    key={m.id}
                    type="button"
                    role="option"
                    aria-selected={m.id === model}
                    disabled={ollama.detecting}
                    onClick={() => ollama.pickModel(m.id)}
                    className="flex h-7 w-full cursor-pointer items-center gap-1.5 rounded-[6px] border-0 bg-transparent px-2 text-left text-body text-ink hover:bg-hover disabled:cursor-default"
                  >
                    <span className="inline-flex w-3.5">{m.id === model && <Icon name="check" size={13} />}</span>
                    <span className="truncate">
                      {m.name}
                      {typeof m.size === 'number' && ` · ${formatBytes(m.size)}`}
                    </span>
                  </button>
                ))}
              </div>
            </div>
            <label className="block">
              <div className="mb-1 text-caption text-ink-3">{t('settings.ollama.pullCommand')}</div>
              <Input readOnly value={OLLAMA_PULL_COMMAND} className="font-mono" />
            </label>
          </div>
        </ControlGroup>
      </div>
      <div className="mt-2 flex items-center justify-between gap-3 text-footnote text-ink-2">
        <span data-testid="ollama-saved-model">
          {model !== '' ? t('settings.ollama.savedModel', { model }) : t('settings.ollama.noModelUsesRules')}
        </span>
        <Button variant="secondary" size="sm" onClick={() => void openExternal(OLLAMA_DOWNLOAD_URL).catch(() => undefined)} data-testid="ollama-guide">
          {t('settings.ollama.installGuide')}
        </Button>
      </div>
      <div className="mt-2 flex flex-col gap-2">
        {ollama.info !== '' && (
          <Alert variant="success" data-testid="ollama-info">
            {ollama.info}
          </Alert>
        )}
        {(ollama.error !== '' || missing) && (
          <Alert variant="error" data-testid="ollama-error">
            {ollama.error !== '' ? ollama.error : t('settings.ollama.modelMissing', { model })}
          </Alert>
        )}
        {ollama.status && !ollama.status.running && <Alert variant="muted">{t('settings.ollama.notReadyRules')}</Alert>}
        {ollama.status?.running && ollama.models.length === 0 && <Alert variant="muted">{t('settings.ollama.runningNoModels')}</Alert>}
      </div>
    </section>
  );
}

interface ProviderChecks {
  fetched: Record<string, AiModelOption[]>;
  fetching: boolean;
  fetchError: string;
  testing: boolean;
  testMessage: string;
  testError: string;
}

const IDLE: ProviderChecks = { fetched: {}, fetching: false, fetchError: '', testing: false, testMessage: '', testError: '' };

function ProviderPart({ prefs, updatePrefs }: Pick<PrefsHandle, 'prefs' | 'updatePrefs'>) {
  const { t } = useI18n();
  const [checks, setChecks] = useState<ProviderChecks>(IDLE);
  const patch = (change: Partial<ProviderChecks>) => setChecks((c) => ({ ...c, ...change }));
  const selected = selectedProvider(prefs);
  const usable = isUsable(selected);
  const add = () => updatePrefs(addProvider(newProviderId(), t('settings.provider.new')));

  const runFetch = async (provider: AiProviderConfig) => {
    patch({ fetching: true, fetchError: '' });
    try {
      const options = await fetchAiModels<AiModelOption[]>(provider);
      setChecks((c) => ({ ...c, fetched: { ...c.fetched, [provider.id]: options } }));
    } catch (err) {
      patch({ fetchError: errorText(err, t('settings.modelApiUnavailable')) });
    } finally {
      patch({ fetching: false });
    }
  };

  const runTest = async (provider: AiProviderConfig) => {
    patch({ testing: true, testMessage: '', testError: '' });
    try {
      const answer = await testAiProvider<{ message?: string }>(provider);
      patch({ testMessage: answer?.message ? answer.message : t('settings.testSuccess') });
    } catch (err) {
      patch({ testError: errorText(err, t('settings.testFailed')) });
    } finally {
      patch({ testing: false });
    }
  };

  return (
    <>
      <div className="flex items-center justify-between gap-4 px-5 py-4 [animation:float-up_.22s_var(--ease-enter)]">
        <div className="min-w-0">
          <div className="flex items-center gap-2 text-callout font-semibold">
            <span data-testid="provider-title">{providerDisplayName(selected, t)}</span>
            <Badge variant={usable ? 'success' : 'muted'} data-testid="provider-badge">
              {usable ? t('settings.ai.ready') : t('settings.ai.needsConfig')}
            </Badge>
          </div>
          <div className="mt-0.5 text-footnote text-ink-2">{selected?.model || t('settings.ai.noModelSelected')}</div>
        </div>
        <div className="flex flex-none gap-2">
          <Button variant="secondary" size="sm" onClick={add} data-testid="provider-add">
            {t('settings.ai.addProvider')}
          </Button>
          <Button variant="primary" size="sm" disabled={checks.testing || !usable} onClick={() => selected && void runTest(selected)} data-testid="provider-test">
            {checks.testing ? t('settings.ollama.testing') : t('settings.ai.testConnection')}
          </Button>
        </div>
      </div>
      {selected ? (
        <div className="px-5 pb-5">
          <ControlGroup label={t('settings.ai.providerList')}>
            <div className="grid min-h-[420px] grid-cols-[220px_1fr] gap-3">
              <ProviderList
                prefs={prefs}
                selectedId={selected.id}
                onSelect={(id) => {
                  updatePrefs(selectProvider(id));
                  patch({ fetchError: '', testMessage: '', testError: '' });
                }}
              />
              <ProviderForm
                provider={selected}
                checks={checks}
                onEdit={(field, value) => updatePrefs(editProviderField(selected.id, field, value))}
                onFetch={() => void runFetch(selected)}
                canDelete={canDelete(prefs, selected)}
                onDelete={() => updatePrefs(deleteSelectedProvider)}
              />
            </div>
          </ControlGroup>
        </div>
      ) : (
        <SettingsRow
          title={t('settings.ai.noProviders')}
          subtitle={t('settings.ai.noProvidersSubtitle')}
          control={
            <Button variant="secondary" size="sm" onClick={add}>
              {t('settings.ai.addProvider')}
            </Button>
          }
        />
      )}
    </>
  );
}

function ProviderList({ prefs, selectedId, onSelect }: { prefs: PrefsHandle['prefs']; selectedId: string; onSelect(id: string): void }) {
  const { t } = useI18n();
  return (
    <div className="flex min-w-0 flex-col gap-1" data-testid="provider-list">
      <div className="mb-1 text-caption font-medium text-ink-3">{t('settings.ai.providerList')}</div>
      {prefs.aiProviders.map((p, index) => {
        const usable = isUsable(p);
        return (
          <button
            key={`${p.id}-${index}`}
            type="button"
            data-provider-id={p.id}
            aria-pressed={p.id === selectedId}
            onClick={() => onSelect(p.id)}
            className={cn(
              'ai-provider-item flex w-full cursor-pointer flex-col items-start gap-0.5 rounded-[8px] border px-2.5 py-2 text-left',
              p.id === selectedId ? 'border-brand bg-[var(--wash-brand)]' : 'border-transparent bg-transparent hover:bg-card',
            )}
          >
            <span className="flex w-full items-center justify-between gap-2 text-body font-medium text-ink">
              <span className="truncate">{providerDisplayName(p, t)}</span>
              <span
                aria-hidden
                className={cn('h-[7px] w-[7px] flex-none rounded-full', usable ? 'ai-dot' : 'bg-[var(--text-disabled,var(--text-3))]')}
              />
            </span>
            <span className="w-full truncate text-caption text-ink-3">{p.model || t('settings.ai.noModelSelected')}</span>
          </button>
        );
      })}
    </div>
  );
}

interface ProviderFormProps {
  provider: AiProviderConfig;
  checks: ProviderChecks;
  onEdit(field: ProviderField, value: string): void;
  onFetch(): void;
  canDelete: boolean;
  onDelete(): void;
}

function ProviderForm({ provider, checks, onEdit, onFetch, canDelete, onDelete }: ProviderFormProps) {
  const { t } = useI18n();
  const readOnly = provider.id === OLLAMA_ID;
  const fetched = checks.fetched[provider.id];
  const field = (name: ProviderField) => ({
    value: provider[name],
    readOnly,
    onChange: (e: React.ChangeEvent<HTMLInputElement>) => onEdit(name, e.target.value),
    'data-field': name,
  });
  return (
    <div className="flex min-w-0 flex-col gap-3" data-testid="provider-form">
      <label className="block">
        <div className="mb-1 text-caption text-ink-3">{t('settings.ai.name')}</div>
        <Input {...field('name')} placeholder={t('settings.ai.namePlaceholder')} />
      </label>
      <label className="block">
        <div className="mb-1 text-caption text-ink-3">{t('settings.ai.apiUrl')}</div>
        <Input {...field('baseUrl')} placeholder="https://api.•••.com/v1" spellCheck={false} />
      </label>
      <label className="block">
        <div className="mb-1 text-caption text-ink-3">API Key</div>
        <Input
          {...field('apiKey')}
          type="password"
          autoComplete="off"
          spellCheck={false}
          placeholder={readOnly ? t('settings.ai.localToken') : t('settings.ai.savedLocally')}
        />
      </label>
      <label className="block">
        <div className="mb-1 text-caption text-ink-3">{t('settings.ai.model')}</div>
        <div className="flex gap-2">
          <Input {...field('model')} placeholder={t('settings.ai.modelPlaceholder')} spellCheck={false} />
          <Button
            variant="secondary"
            size="sm"
            className="flex-none"
            disabled={checks.fetching || !isFetchable(provider) || readOnly}
            onClick={onFetch}
            data-testid="provider-fetch"
          >
            {checks.fetching ? t('settings.ai.fetching') : t('settings.ai.fetchModels')}
          </Button>
        </div>
      </label>
      {fetched && (
        <label className="block">
          <div className="mb-1 text-caption text-ink-3">{t('settings.ai.returnedModels')}</div>
          <select
            value={fetched.some((o) => o.id === provider.model) ? provider.model : ''}
            onChange={(e) => e.target.value !== '' && onEdit('model', e.target.value)}
            className="h-8 w-full rounded-[var(--radius-control)] border border-hairline bg-card px-2 text-body text-ink"
            data-testid="provider-returned-models"
          >
            <option value="" disabled>
              {t('settings.ai.returnedModels')}
            </option>
            {fetched.map((o) => (
              <option key={o.id} value={o.id}>
                {o.label}
              </option>
            ))}
          </select>
        </label>
      )}
      <div className="flex flex-col gap-2" data-testid="provider-alerts">
        {checks.fetching && <Alert variant="muted">{t('settings.ai.loadingModels')}</Alert>}
        {checks.fetchError !== '' && <Alert variant="error">{checks.fetchError}</Alert>}
        {fetched && !checks.fetching && <Alert variant="success">{t('settings.ai.modelsLoaded', { count: fetched.length })}</Alert>}
        {checks.testing && <Alert variant="muted">{t('settings.ai.testingChat')}</Alert>}
        {checks.testMessage !== '' && <Alert variant="success">{t('settings.testSuccessWithMessage', { message: checks.testMessage })}</Alert>}
        {checks.testError !== '' && <Alert variant="error">{checks.testError}</Alert>}
      </div>
      <div className="mt-auto flex items-center justify-between gap-3 border-t border-hairline pt-3">
        <span className="text-footnote text-ink-3">{t('settings.ai.providerNote')}</span>
        <Button variant="danger" size="sm" disabled={!canDelete} onClick={onDelete} data-testid="provider-delete">
          {t('settings.ai.deleteProvider')}
        </Button>
      </div>
    </div>
  );
}
