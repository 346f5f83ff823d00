import { describe, expect, it } from 'vitest';
import { translate } from '@/i18n/translate';
import { answerMessage, failureMessage, isSendable, noteText, readAnswer, welcomeMessage } from './assistantModel';

const en = (key: string, values?: Record<string, string | number>) => translate('en-US', key, values);
const zh = (key: string, values?: Record<string, string | number>) => translate('zh-CN', key, values);

const item = (label: string, size: number, safety: string) => ({ itemId: label, label, size, safety, reason: '' });

describe('assistant messages', () => {
  it.each([
    ['', false],
    ['   \t\n', false],
    [' Help ', true],
  ])('question %j is sendable: %s', (question, sendable) => {
    expect(isSendable(question)).toBe(sendable);
  });

  it('welcomes in the language of the moment, with three tagged capabilities and the hint', () => {
    expect(welcomeMessage(en)).toEqual({
      role: 'ai',
      text: "I'm Pel. Current findings:",
      rows: [
        { label: 'Generate cleanup plans by target size', size: '', tag: 'Plan' },
        { label: 'Prioritize low-risk and rebuildable data', size: '', tag: 'Safety' },
        { label: 'Needs one full scan first', size: '', tag: 'Data' },
      ],
      hint: 'Try asking a specific question, like "Help me free 20 GB"',
    });
    expect(welcomeMessage(zh).hint).toBe('试试问我具体的问题，比如 "帮我清出 20 GB"');
  });

  it.each([
    [['w1', 'w2', 'w3'], ['r1'], 'w1 w2'],
    [[], ['r1', 'r2', 'r3'], 'r1 r2'],
    [['w1'], ['r1', 'r2'], 'w1 r1'],
    [['w1'], [], 'w1'],
    [[], [], undefined],
  ])('note of warnings %j and reasoning %j', (warnings, reasoning, note) => {
    expect(noteText(warnings, reasoning)).toBe(note);
  });

  it('answers with the summary, eight of ten items, the safety tags, the action and the review hint', () => {
    const items = Array.from({ length: 10 }, (_, i) => item(`item ${i}`, 1536 * 1024 ** 2, ['safe', 'careful', 'risky', 'odd'][i % 4]));
    const message = answerMessage(
      readAnswer({ summary: 'Free 12 GB', items, riskWarnings: ['<b>w</b>'], reasoning: [], recommendedItemIds: ['a', 'b'], requiresUserReview: true }),
      en,
    );
    expect(message.text).toBe('Free 12 GB');
    expect(message.rows).toHaveLength(8);
    expect(message.rows?.slice(0, 4)).toEqual([
      { label: 'item 0', size: '1.5 GB', tag: 'Safe to clean' },
      { label: 'item 1', size: '1.5 GB', tag: 'Review first' },
      { label: 'item 2', size: '1.5 GB', tag: 'Use caution' },
      { label: 'item 3', size: '1.5 GB', tag: 'Use caution' },
    ]);
    expect(message.note).toBe('<b>w</b>');
    expect(message.action).toBe('Apply to Results selection');
    expect(message.recommendedIds).toEqual(['a', 'b']);
    expect(message.hint).toBe('Needs review; nothing is deleted automatically.');
    expect(message.error).toBeUndefined();
  });

  it('offers no action without ids, no note without lines, no hint without review', () => {
    const message = answerMessage(readAnswer({ summary: 's', items: [], riskWarnings: [], reasoning: [], recommendedItemIds: [], requiresUserReview: false }), zh);
    expect(message).toEqual({ role: 'ai', text: 's', rows: [], recommendedIds: [] });
  });

  it('reads an answer of the wrong shape as empty parts instead of failing', () => {
    expect(readAnswer(null)).toEqual({ summary: '', items: [], riskWarnings: [], reasoning: [], recommendedItemIds: [], requiresUserReview: false });
    expect(
      readAnswer({ summary: 7, items: [null, { label: 3, size: 'big', safety: 'safe' }], riskWarnings: 'w', recommendedItemIds: ['a', 1], requiresUserReview: 'yes' }),
    ).toEqual({
      summary: '',
      items: [{ label: '', size: 0, safety: 'safe' }],
      riskWarnings: [],
      reasoning: [],
      recommendedItemIds: ['a'],
      requiresUserReview: false,
    });
  });

  it.each([
    ['请先运行智能扫描，再进行智能分析', '请先运行智能扫描，再进行智能分析'],
    [new Error('boom'), 'boom'],
    ['', 'Smart analysis failed. Scan or check AI config.'],
    ['  ', 'Smart analysis failed. Scan or check AI config.'],
  ])('failure %j shows %j with the failure hint', (err, text) => {
    expect(failureMessage(err, en)).toEqual({ role: 'ai', text, error: true, hint: 'Scan first to generate recommendations.' });
  });
});
