// Below the conversation: the four prompt chips and the input bar. Enter or the send
// button sends the typed text; a chip sends its own text.
import { Icon } from '@/components/Icon';
import { useI18n } from '@/i18n/I18nProvider';
import { PROMPT_KEYS } from './assistantModel';

interface AssistantComposerProps {
  input: string;
  onInput: (text: string) => void;
  onSend: (text: string) => void;
}

export function AssistantComposer({ input, onInput, onSend }: AssistantComposerProps) {
  const { t } = useI18n();
  return (
    <div className="flex flex-col gap-2.5">
      <div className="flex flex-wrap gap-2">
        {PROMPT_KEYS.map((key) => (
          <button
            key={key}
            type="button"
            className="chip cursor-pointer border border-hairline transition-colors hover:bg-[var(--wash-brand)] hover:text-brand-deep"
            onClick={() => onSend(t(key))}
            data-testid="assistant-prompt"
            data-prompt={key}
          >
            {t(key)}
          </button>
        ))}
      </div>
      <form
        className="glass assistant-input-bar flex items-center gap-2 py-1.5 pr-1.5 pl-4"
        onSubmit={(event) => {
          event.preventDefault();
          onSend(input);
        }}
      >
        <Icon name="sparkle" size={16} className="text-brand-deep" />
        <input
          className="h-8 min-w-0 flex-1 border-none bg-transparent text-callout text-ink outline-none placeholder:text-ink-3"
          value={input}
          placeholder={t('assistant.placeholder')}
          aria-label={t('assistant.placeholder')}
          onChange={(event) => onInput(event.target.value)}
          data-testid="assistant-input"
        />
        <button
          type="submit"
          className="btn btn-primary !h-8 !w-8 !p-0"
          aria-label={t('assistant.send')}
          data-testid="assistant-send"
        >
          <Icon name="send" size={15} />
        </button>
      </form>
    </div>
  );
}
