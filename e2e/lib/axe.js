// axe-core in the page: the serious and critical accessibility violations of what is shown.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const AXE_SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const FAILING_IMPACTS = new Set(['serious', 'critical']);

/** One line per failing rule and element: "rule (impact): selector — summary". */
export async function seriousViolations(page) {
  // Through the DevTools protocol, so the page's script policy does not apply.
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(AXE_SOURCE);
  // Entrance animations would be measured half-way (faded text reads as low contrast).
  await page.evaluate(() => {
    for (const animation of document.getAnimations()) {
      if (animation.effect?.getComputedTiming().iterations !== Infinity) animation.finish();
    }
  });
  const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return violations
    .filter((v) => FAILING_IMPACTS.has(v.impact))
    .flatMap((v) => v.nodes.map((n) => `${v.id} (${v.impact}): ${n.target.join(' ')} — ${n.failureSummary.replace(/\s+/g, ' ')}`));
}

const channel = (v) => {
  const c = v / 255;
  return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
};
const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
const contrast = (a, b) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
};
const rgbColours = (text) => [...text.matchAll(/rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)/g)].map((m) => m.slice(1, 4).map(Number));

/**
 * The lowest contrast between an element's text colour and the colours of its fill:
 * every stop of a gradient (which axe leaves unmeasured), else the background colour.
 */
export async function fillContrast(locator) {
  const { color, image, background } = await locator.evaluate((el) => {
    const style = getComputedStyle(el);
    return { color: style.color, image: style.backgroundImage, background: style.backgroundColor };
  });
  const [text] = rgbColours(color);
  const fills = rgbColours(image).length > 0 ? rgbColours(image) : rgbColours(background);
  return Math.min(...fills.map((fill) => contrast(text, fill)));
}
