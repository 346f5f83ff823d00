// The conversation of the assistant view: it lives as long as the view. Each question
// is one analysis request; answers are appended in the order they arrive, and the view
// thinks while any request is still open.
import { useCallback, useRef, useState } from 'react';
import { analyzeScanWithAi } from '@/lib/commands';
import { useMounted } from '@/lib/useMounted';
import { useI18n } from '@/i18n/I18nProvider';
import { answerMessage, failureMessage, isSendable, readAnswer, userMessage, welcomeMessage, type ChatMessage, type NewMessage } from './assistantModel';

export function useAssistantChat(scanId: string | null) {
  const { t } = useI18n();
  const [messages, setMessages] = useState<ChatMessage[]>(() => [{ id: 0, ...welcomeMessage(t) }]);
  const [input, setInput] = useState('');
  const [openRequests, setOpenRequests] = useState(0);
  const nextId = useRef(1);
  const mounted = useMounted();

  const append = useCallback((message: NewMessage) => {
    const id = nextId.current++;
    setMessages((list) => [...list, { id, ...message }]);
  }, []);

  const send = useCallback(
    (question: string) => {
      if (!isSendable(question)) return;
      append(userMessage(question));
      setInput('');
      setOpenRequests((n) => n + 1);
      analyzeScanWithAi<unknown>(question, scanId)
        .then((answer) => mounted.current && append(answerMessage(readAnswer(answer), t)))
        .catch((err: unknown) => mounted.current && append(failureMessage(err, t)))
        .finally(() => mounted.current && setOpenRequests((n) => n - 1));
    },
    [append, mounted, scanId, t],
  );

  return { messages, input, setInput, thinking: openRequests > 0, send };
}
