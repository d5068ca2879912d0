// "Back to top" over a list that draws only a window of its rows: while the scroll runs, rows
// come into view and spacers change height, and the engine may end a smooth scroll where the
// content moved under it. The scroll is asked again while it gets nearer; one that made no way
// since it was last asked (a busy machine may end it at once), or one that needed too many
// asks, ends with a jump: the button always lands at the top.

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
 * top, it is asked again, or made to jump there when it made no way or was asked too often;
 * the editor scrolling on their own ends it. Returns a function that stops the watching.
 */
export function scrollToTopSmoothly(element: Scroller): () => void {
  let tries = 0;
  let askedAt = Number.POSITIVE_INFINITY;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const stop = () => {
    clearTimeout(timer);
    element.removeEventListener("scroll", rested);
    for (const kind of OWN_SCROLLING) element.removeEventListener(kind, stop);
  };
  const ask = () => {
    const at = element.scrollTop;
    if (tries > 0 && at <= 0) return stop();
    if (tries >= MOST_TRIES || at >= askedAt) {
      stop();
      element.scrollTo({ top: 0, behavior: "instant" });
      return;
    }
    tries += 1;
    askedAt = at;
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
