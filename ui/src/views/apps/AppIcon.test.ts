import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { AppIcon } from './AppIcon';

const render = (iconDataUrl: string | null) => renderToStaticMarkup(createElement(AppIcon, { app: { iconDataUrl }, size: 36 }));

describe('an application icon from the native side', () => {
  it('shows an image data URL as the image', () => {
    const png = 'data:image/png;base64,iVBORw0KGgo=';
    expect(render(png)).toContain(`<img src="${png}"`);
  });

  it.each([
    'javascript:alert(1)',
    'data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==',
    'data:image/png,<svg onload=alert(1)>',
    'https://example.com/icon.png',
    '',
  ])('shows the placeholder, and no image, for %j', (iconDataUrl) => {
    const html = render(iconDataUrl);
    expect(html).not.toContain('<img');
    expect(html).toContain('data-icon-placeholder');
  });
});
