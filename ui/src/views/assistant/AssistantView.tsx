// The "assistant" view: a conversation with Pel about the last scan. An answer's
// recommended ids reach the results view only through the user's Apply.
import { useEffect, useRef } from 'react';
import { BrandLogo } from '@/components/BrandLogo';
import { useI18n } from '@/i18n/I18nProvider';
import { LandingHeading } from '@/components/LandingHeading';
import { AssistantComposer } from './AssistantComposer';
import { ChatBubble, ThinkingBubble } from './ChatBubble';
import { useAssistantChat } from './useAssistantChat';

export interface AssistantViewProps {
  scanId: string | null;
  /** Selects exactly these ids in the results and shows them. */
  onApplyRecommendation: (ids: string[]) => void;
}

export function AssistantView({ scanId, onApplyRecommendation }: AssistantViewProps) {
  const { t } = useI18n();
  const chat = useAssistantChat(scanId);
  const area = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const el = area.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [chat.messages.length, chat.thinking]);

  return (
    <div className="flex h-full flex-col" data-testid="view-assistant" data-thinking={chat.thinking}>
      <header className="mx-auto flex w-full max-w-[860px] items-center gap-3 px-7 pt-5 pb-3">
        <BrandLogo size={26} animated />
        <div className="min-w-0">
          <LandingHeading className="m-0 text-heading-sm leading-tight font-[740] tracking-[-0.02em]">{t('assistant.title')}</LandingHeading>
          <p className="m-0 mt-0.5 text-body text-ink-2">{t('assistant.subtitle')}</p>
        </div>
      </header>
      <div ref={area} className="scroll min-h-0 flex-1" role="log" aria-live="polite" data-testid="assistant-messages">
        <div className="mx-auto flex w-full max-w-[860px] flex-col gap-3.5 px-7 py-3">
          {chat.messages.map((message) => (
            <ChatBubble key={message.id} message={message} onApply={onApplyRecommendation} />
          ))}
          {chat.thinking && <ThinkingBubble />}
        </div>
      </div>
      <div className="mx-auto w-full max-w-[860px] px-7 pt-2 pb-5">
        <AssistantComposer input={chat.input} onInput={chat.setInput} onSend={chat.send} />
      </div>
    </div>
  );
}
