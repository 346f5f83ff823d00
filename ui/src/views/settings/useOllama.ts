// The local Ollama state of the settings view: detected once when the view mounts (and
// on Refresh), its installed models, picking one, and the model test. Saves go through
// the view's preferences, so a detection that ends before the stored record has
// answered waits for it and applies on top of it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useMounted } from '@/lib/useMounted';
import { detectOllama, listOllamaModels, testOllamaModel } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { useI18n } from '@/i18n/I18nProvider';
import { detectedModels, detectedNoModels, ollamaModel, pickedOllamaModel, type OllamaModel, type OllamaStatus } from './aiProviders';
import type { PrefsHandle } from './usePrefs';

export interface OllamaHandle {
  status: OllamaStatus | null;
  models: OllamaModel[];
  detecting: boolean;
  testing: boolean;
  info: string;
  error: string;
  detect(): void;
  pickModel(model: string): void;
  testModel(): void;
}

const LOCAL_OLLAMA_BASE = 'http://localhost:11434';

export function useOllama({ prefs, updatePrefs }: Pick<PrefsHandle, 'prefs' | 'updatePrefs'>): OllamaHandle {
  const { t } = useI18n();
  const [status, setStatus] = useState<OllamaStatus | null>(null);
  const [models, setModels] = useState<OllamaModel[]>([]);
  const [detecting, setDetecting] = useState(false);
  const [testing, setTesting] = useState(false);
  const [info, setInfo] = useState('');
  const [error, setError] = useState('');
  const running = useRef(false);
  const live = useMounted();

  const detect = useCallback(() => {
    if (running.current) return;
    running.current = true;
    setDetecting(true);
    setInfo('');
    setError('');
    (async () => {
      try {
        const found = await detectOllama<OllamaStatus>();
        if (!live.current) return;
        setStatus(found);
        if (!found.running) {
          setModels([]);
          setInfo(found.message);
          return;
        }
        const installed = await listOllamaModels<OllamaModel[]>();
        if (!live.current) return;
        setModels(installed);
        if (installed.length === 0) {
          setInfo(t('settings.ollama.noModels'));
          updatePrefs((held) => detectedNoModels(held));
          return;
        }
        // Computed from the record held when the edit applies (after the stored one).
        updatePrefs((held) => {
          const { prefs: next, current: model } = detectedModels(held, installed);
          if (model === '' || installed.some((m) => m.id === model)) {
            setInfo(t('settings.ollama.detectedModels', { count: installed.length }));
          } else {
            setError(t('settings.ollama.modelMissing', { model }));
          }
          return next;
        });
      } catch (err) {
        if (!live.current) return;
        setModels([]);
        setStatus({
          running: false,
          baseUrl: LOCAL_OLLAMA_BASE,
          message: t('settings.ollama.detectFailed'),
          error: errorText(err, t('settings.unknownError')),
        });
        setError(errorText(err, t('settings.ollama.detectFailed')));
      } finally {
        running.current = false;
        if (live.current) setDetecting(false);
      }
    })();
  }, [live, t, updatePrefs]);

  useEffect(() => {
    detect();
    // Once per mounting of the settings view.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, []);

  const pickModel = useCallback(
    (model: string) => {
      // The whole record is replaced, computed from the one held when it applies.
      updatePrefs((held) => pickedOllamaModel(held, model));
      setError('');
      setInfo(t('settings.ollama.selected', { model: model.trim() }));
    },
    [updatePrefs, t],
  );

  const model = ollamaModel(prefs);
  const testModel = useCallback(() => {
    if (model === '') {
      setError(t('settings.ollama.pickModel'));
      return;
    }
    setTesting(true);
    setInfo('');
    setError('');
    testOllamaModel<{ message?: string }>(model)
      .then((answer) => {
        if (!live.current) return;
        setInfo(answer?.message ? t('settings.testSuccessWithMessage', { message: answer.message }) : t('settings.testSuccess'));
      })
      .catch((err) => live.current && setError(errorText(err, t('settings.ollama.testFailed'))))
      .finally(() => live.current && setTesting(false));
  }, [live, model, t]);

  return { status, models, detecting, testing, info, error, detect, pickModel, testModel };
}
