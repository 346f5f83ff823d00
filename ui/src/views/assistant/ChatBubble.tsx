// One message of the conversation, and the bubble that stands for an answer on its way.
// Answer texts come from a remote model and are drawn only as text.
import { BrandLogo } from '@/components/BrandLogo';
import { Icon } from '@/components/Icon';
import { Button } from '@/components/ui/button';
import { cn } from '@/components/ui/cn';
import type { ChatMessage, ChatRow } from './assistantModel';

function PelAvatar({ thinking = false }: { thinking?: boolean }) {
  return (
    <div className={cn('assistant-avatar', thinking && 'assistant-avatar-thinking')} aria-hidden>
      <BrandLogo size={20} />
    </div>
  );
}

function MessageRow({ row }: { row: ChatRow }) {
  return (
    <li className="flex min-w-0 items-center gap-2 text-body" data-testid="assistant-row">
      <Icon name="check" size={13} className="text-brand-deep" />
      <span className="min-w-0 flex-1 break-words">{row.label}</span>
      {row.size !== '' && <strong className="num font-semibold whitespace-nowrap">{row.size}</strong>}
      <span className="chip">{row.tag}</span>
    </li>
  );
}

function AiBubble({ message, onApply }: { message: ChatMessage; onApply: (ids: string[]) => void }) {
  const ids = message.recommendedIds ?? [];
  return (
    <div className={cn('assistant-bubble assistant-bubble-ai', message.error && 'assistant-bubble-error')}>
      <p className="m-0 break-words whitespace-pre-wrap">{message.text}</p>
      {message.rows && message.rows.length > 0 && (
        <ul className="m-0 mt-2.5 flex list-none flex-col gap-1.5 p-0">
          {message.rows.map((row, i) => (
            <MessageRow key={i} row={row} />
          ))}
        </ul>
      )}
      {message.note !== undefined && (
        <div className="assistant-note mt-2.5 flex items-start gap-2" data-testid="assistant-note">
          <Icon name="info" size={14} className="mt-[2px]" />
          <span className="min-w-0 break-words">{message.note}</span>
        </div>
      )}
      {message.action !== undefined && (
        <Button variant="primary" size="xs" className="mt-3" disabled={ids.length === 0} onClick={() => onApply(ids)} data-testid="assistant-apply">
          <Icon name="check" size={12} />
          {message.action}
        </Button>
      )}
      {message.hint !== undefined && (
        <p className="m-0 mt-2 text-footnote text-ink-2 italic" data-testid="assistant-hint">
          {message.hint}
        </p>
      )}
    </div>
  );
}

export function ChatBubble({ message, onApply }: { message: ChatMessage; onApply: (ids: string[]) => void }) {
  if (message.role === 'user') {
    return (
      <div className="flex justify-end" data-testid="assistant-message" data-role="user">
        <div className="assistant-bubble assistant-bubble-user">
          <p className="m-0 break-words whitespace-pre-wrap">{message.text}</p>
        </div>
      </div>
    );
  }
  return (
    <div className="flex items-start gap-2.5" data-testid="assistant-message" data-role="ai" data-error={message.error === true}>
      <PelAvatar />
      <AiBubble message={message} onApply={onApply} />
    </div>
  );
}

export function ThinkingBubble() {
  return (
    <div className="flex items-start gap-2.5" data-testid="assistant-thinking">
      <PelAvatar thinking />
      <div className="assistant-bubble assistant-bubble-ai flex items-center gap-1.5 !py-3.5" aria-hidden>
        {[0, 0.2, 0.4].map((delay) => (
          <span key={delay} className="assistant-dot" style={{ animationDelay: `${delay}s` }} />
        ))}
      </div>
    </div>
  );
}
