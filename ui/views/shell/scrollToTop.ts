// "Back to top" over a list that draws only a window of its rows: while the scroll runs, rows
// come into view and spacers change height, and the engine may end a smooth scroll where the
// content moved under it. The scroll is asked again until the top is reached.

const SETTLED_MS = 200;
const MOST_TRIES = 8;
// The editor taking over the scroll ends the asking.
const OWN_SCROLLING = ["wheel", "touchstart", "pointerdown", "keydown"] as const;

export type Scroller = Pick<
  HTMLElement,
  "scrollTop" | "scrollTo" | "addEventListener" | "removeEventListener"
>;

/**
 * Scrolls `element` smoothly to its top. Each time its scrolling rests for a moment short of the
 * top, it is asked again, a few times at most, until the editor scrolls on their own. Returns a
 * function that stops the watching.
 */
export function scrollToTopSmoothly(element: Scroller): () => void {
  let tries = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const stop = () => {
    clearTimeout(timer);
    element.removeEventListener("scroll", rested);
    for (const kind of OWN_SCROLLING) element.removeEventListener(kind, stop);
  };
  const ask = () => {
    if (tries > 0 && element.scrollTop <= 0) return stop();
    if (tries >= MOST_TRIES) return stop();
    tries += 1;
    element.scrollTo({ top: 0, behavior: "smooth" });
    timer = setTimeout(ask, SETTLED_MS);
  };
  function rested() {
    clearTimeout(timer);
    timer = setTimeout(ask, SETTLED_MS);
  }
  element.addEventListener("scroll", rested);
  for (const kind of OWN_SCROLLING) element.addEventListener(kind, stop, { passive: true });
  ask();
  return stop;
}
