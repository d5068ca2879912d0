// Scrolls the row that plays clear of the docked player, in whatever list holds it.

import { clearanceScroll } from "../../../playback/model/clearance";

const GAP = 12;

function scrollerOf(element: HTMLElement): HTMLElement | null {
  for (let at = element.parentElement; at; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if ((overflowY === "auto" || overflowY === "scroll") && at.scrollHeight > at.clientHeight)
      return at;
  }
  return null;
}

export function keepPlayingRowClear(panel: HTMLElement, playKey: string): void {
  if (panel.hidden) return;
  // Compared as data, so no key needs escaping into a selector.
  const control = [...document.querySelectorAll<HTMLElement>("[data-play-key]")].find(
    (element) => element.dataset.playKey === playKey,
  );
  if (!control) return;
  const row = control.closest<HTMLElement>("li") ?? control;
  const scroller = scrollerOf(row);
  if (!scroller) return;
  const by = clearanceScroll(
    row.getBoundingClientRect(),
    panel.getBoundingClientRect().top,
    GAP,
    scroller.getBoundingClientRect().top + GAP,
  );
  if (by > 0) scroller.scrollBy({ top: by });
}
