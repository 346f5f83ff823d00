import { describe, expect, it } from 'vitest';
import { isExternalUrlAllowed, parseEventBlocks, placeInFolder, rejectionText, splitEventStream } from './bridge';
import { errorMessageOr, errorText, plainErrorText } from './errors';
import { argumentText, logForm } from './logger';
import { safeHexColor, safeImageDataUrl } from './safeValues';

describe('event stream reading', () => {
  it('keeps an unfinished block for the next read', () => {
    const { blocks, rest } = splitEventStream('event: a\ndata: {"x":1}\n\nevent: b\ndata: [1');
    expect(blocks).toEqual(['event: a\ndata: {"x":1}']);
    expect(rest).toBe('event: b\ndata: [1');
  });

  it('parses names and JSON payloads, skipping keep-alive comments', () => {
    const { blocks } = splitEventStream(': keep-alive\r\n\r\nevent: menu:about\r\ndata: null\r\n\r\nevent: scan-progress\ndata: {"progress":0.5}\n\n');
    expect(parseEventBlocks(blocks)).toEqual([
      { name: 'menu:about', payload: null },
      { name: 'scan-progress', payload: { progress: 0.5 } },
    ]);
  });
});

describe('event stream line ends', () => {
  it('reads a CR alone as a line end, and a CR LF cut in two as one', () => {
    expect(parseEventBlocks(splitEventStream('event: a\rdata: 1\r\r').blocks)).toEqual([]);
    expect(parseEventBlocks(splitEventStream('event: a\rdata: 1\r\rx').blocks)).toEqual([{ name: 'a', payload: 1 }]);
    const first = splitEventStream('data: 1\r\n\r');
    expect(first.blocks).toEqual([]);
    expect(splitEventStream(first.rest + '\ndata: 2').blocks).toEqual(['data: 1']);
  });
});

describe('rejections and error texts', () => {
  it('turns every rejection into a plain string', () => {
    expect(rejectionText('boom')).toBe('boom');
    expect(rejectionText(new Error('bad'))).toBe('bad');
    expect(rejectionText({ code: 1 })).toBe('{"code":1}');
  });

  it.each([
    [new Error('page'), 'page', 'page', 'page'],
    ['应用列表加载失败: boom', '应用列表加载失败: boom', '应用列表加载失败: boom', 'fallback'],
    ['   ', 'fallback', '   ', 'fallback'],
    [new Error(''), 'fallback', '', 'fallback'],
  ])('%s', (err, text, plain, messageOr) => {
    expect(errorText(err, 'fallback')).toBe(text);
    expect(plainErrorText(err)).toBe(plain);
    expect(errorMessageOr(err, 'fallback')).toBe(messageOr);
  });
});

describe('front-end log records', () => {
  it('writes texts, errors and JSON as the native log expects', () => {
    expect(argumentText('x')).toBe('x');
    expect(argumentText({ a: 1 })).toBe('{"a":1}');
    expect(argumentText(new TypeError('nope'))).toBe('TypeError: nope');
    expect(argumentText(undefined)).toBe('undefined');
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(argumentText(cyclic)).toBe('[object Object]');
  });

  it('never forwards keys or tokens', () => {
    const provider = { id: 'openai', apiKey: 'sk-secret', nested: { api_key: 'k', Authorization: 'Bearer t', accessToken: 'a' } };
    const text = argumentText(provider);
    expect(text).not.toMatch(/sk-secret|Bearer t|"k"|"a"/);
    expect(logForm(provider)).toEqual({
      id: 'openai',
      apiKey: '[redacted]',
      nested: { api_key: '[redacted]', Authorization: '[redacted]', accessToken: '[redacted]' },
    });
  });

  it('logs errors by name, message and stack', () => {
    const form = logForm(new Error('x')) as Record<string, unknown>;
    expect(form.name).toBe('Error');
    expect(form.message).toBe('x');
  });
});

describe('values used in attributes', () => {
  it.each([
    ['data:image/png;base64,iVBORw0KGgo=', true],
    ['data:image/svg+xml;base64,PHN2Zz4=', true],
    ['https://example.com/icon.png', false],
    ['javascript:alert(1)', false],
    ['data:text/html;base64,PHNjcmlwdD4=', false],
    ['data:image/png,<svg onload=alert(1)>', false],
  ])('icon %s accepted: %s', (url, ok) => {
    expect(safeImageDataUrl(url)).toBe(ok ? url : null);
  });

  it.each([
    ['#00b894', '#00b894'],
    ['#ABCDEF', '#ABCDEF'],
    ['#abc', '#777777'],
    ['red', '#777777'],
    ['#00b894;background:url(x)', '#777777'],
  ])('colour %s -> %s', (value, shown) => {
    expect(safeHexColor(value, '#777777')).toBe(shown);
  });

  it.each([
    ['https://ollama.com/download', true],
    ['mailto:support@example.com', true],
    ['tel:+100', true],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['pellacor://localhost/index.html', false],
  ])('external %s allowed: %s', (url, ok) => {
    expect(isExternalUrlAllowed(url)).toBe(ok);
  });
});

describe('the browser save dialog', () => {
  it.each([
    ['report.json', '/home/u/Downloads/report.json'],
    ['sub/report.json', '/home/u/Downloads/sub/report.json'],
    ['/tmp/report.json', '/tmp/report.json'],
    ['~/report.json', '~/report.json'],
    ['~', '~'],
  ])('places %s', (name, expected) => {
    expect(placeInFolder('/home/u/Downloads/', name)).toBe(expected);
  });
});
