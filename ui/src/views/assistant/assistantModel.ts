// The assistant's conversation as plain records: the welcome, the user's questions, and
// the analysis answers and failures turned into messages. Every text here is shown as
// text; an answer's ids only become a selection through the user's Apply.
import { formatBytes } from '@/i18n/format';
import { safetyLabelKey } from '@/i18n/labels';
import type { Translate } from '@/i18n/translate';
import { plainErrorText } from '@/lib/errors';

export interface ChatRow {
  label: string;
  size: string;
  tag: string;
}

export interface ChatMessage {
  /** Unique within the conversation, for the list's keys. */
  id: number;
  role: 'ai' | 'user';
  text: string;
  rows?: ChatRow[];
  note?: string;
  action?: string;
  recommendedIds?: string[];
  hint?: string;
  error?: boolean;
}

/** A message before it gets its place in the conversation. */
export type NewMessage = Omit<ChatMessage, 'id'>;

/** The fields of an analysis answer the view reads, each of its expected kind. */
export interface AnswerFields {
  summary: string;
  items: { label: string; size: number; safety: string }[];
  riskWarnings: string[];
  reasoning: string[];
  recommendedItemIds: string[];
  requiresUserReview: boolean;
}

export const ROW_LIMIT = 8;
export const NOTE_LINE_LIMIT = 2;

export const PROMPT_KEYS = [
  'assistant.prompt.free20',
  'assistant.prompt.dev',
  'assistant.prompt.largeFiles',
  'assistant.prompt.leftovers',
] as const;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;
const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : []);
const size = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0);

/** An answer as the native side sent it, with anything of the wrong kind left out. */
export function readAnswer(answer: unknown): AnswerFields {
  const a = isRecord(answer) ? answer : {};
  const items = Array.isArray(a.items) ? a.items.filter(isRecord) : [];
  return {
    summary: text(a.summary),
    items: items.map((i) => ({ label: text(i.label), size: size(i.size), safety: text(i.safety) })),
    riskWarnings: texts(a.riskWarnings),
    reasoning: texts(a.reasoning),
    recommendedItemIds: texts(a.recommendedItemIds),
    requiresUserReview: a.requiresUserReview === true,
  };
}

/** A question is sent only when it holds more than blanks. */
export const isSendable = (question: string): boolean => question.trim() !== '';

export function welcomeMessage(t: Translate): NewMessage {
  const row = (label: string, tag: string): ChatRow => ({ label: t(label), size: '', tag: t(tag) });
  return {
    role: 'ai',
    text: t('assistant.welcome'),
    rows: [
      row('assistant.cap.plan', 'assistant.tag.plan'),
      row('assistant.cap.safe', 'assistant.tag.safety'),
      row('assistant.cap.scan', 'assistant.tag.data'),
    ],
    hint: t('assistant.welcomeHint'),
  };
}

export const userMessage = (question: string): NewMessage => ({ role: 'user', text: question });

/** The warnings first, then reasoning lines, two lines at most, joined by a blank. */
export function noteText(riskWarnings: string[], reasoning: string[]): string | undefined {
  const lines = [...riskWarnings, ...reasoning].slice(0, NOTE_LINE_LIMIT);
  return lines.length > 0 ? lines.join(' ') : undefined;
}

export function answerMessage(answer: AnswerFields, t: Translate): NewMessage {
  const message: NewMessage = {
    role: 'ai',
    text: answer.summary,
    rows: answer.items.slice(0, ROW_LIMIT).map((item) => ({
      label: item.label,
      size: formatBytes(item.size),
      tag: t(safetyLabelKey(item.safety) ?? 'safety.risky'),
    })),
    recommendedIds: answer.recommendedItemIds,
  };
  const note = noteText(answer.riskWarnings, answer.reasoning);
  if (note !== undefined) message.note = note;
  if (answer.recommendedItemIds.length > 0) message.action = t('assistant.apply');
  if (answer.requiresUserReview) message.hint = t('assistant.reviewHint');
  return message;
}

/** A failed analysis: its own text, else (when it has none) the general failure. */
export function failureMessage(err: unknown, t: Translate): NewMessage {
  const reason = plainErrorText(err);
  return { role: 'ai', text: reason.trim() !== '' ? reason : t('assistant.failure'), error: true, hint: t('assistant.failureHint') };
}
