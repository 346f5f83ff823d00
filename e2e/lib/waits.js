// Waiting on what a test stands for instead of for a fixed time.

/** Resolves with the first truthy answer of `check` (or of its promise), asked every 50 ms. */
export async function waitUntil(check, what = 'the condition', timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const found = await check();
    if (found) return found;
    if (Date.now() > deadline) throw new Error(`${what} did not come about`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/**
 * Resolves once the page's entrance animations and colour transitions have ended
 * (endless ones excepted), so a picture or a measure shows the settled screen.
 * document.getAnimations() brings styles up to date first, so a transition that a
 * change just started (a colour scheme, a dialog leaving) is among them.
 */
export const animationsSettled = (page) =>
  page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => a.effect?.getComputedTiming().iterations !== Infinity)
        .map((a) => a.finished.catch(() => undefined)),
    ),
  );

// Long enough for a page's effects of an action (a state update, a request it would
// send) to run, on a loaded test machine.
const SETTLE_MS = 300;

/**
 * For a test that shows that nothing happens (no request sent, no view replaced): there
 * is no event to wait for, so it gives the page a short time in which the wrong thing
 * would have happened.
 */
export const settle = () => new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
