// Which item of a list the keyboard focuses: the views that page through long lists of cards
// or rows (the narrative's sections and clips, the soundbites of each transcript) share it.
// Items are named by keys, so a focused item that leaves the list (its group collapsed or
// filtered out) is simply no longer found.

export type FocusMove = "next" | "previous" | "first" | "last";

/** A group of the list: its own key when the group itself takes the focus, then its items. */
export interface FocusGroup {
  key?: string;
  expanded: boolean;
  items: readonly string[];
}

/** The keyboard order: each group's own key (if any), then its items while it is expanded. */
export function focusOrder(groups: readonly FocusGroup[]): string[] {
  const order: string[] = [];
  for (const group of groups) {
    if (group.key !== undefined) order.push(group.key);
    if (group.expanded) order.push(...group.items);
  }
  return order;
}

/**
 * The key focused after `move`. Nothing focused (or a key no longer in the list) starts at
 * the first item for every move but "last"; the ends hold: next stays on the last item,
 * previous on the first. An empty list focuses nothing.
 */
export function moveFocus(
  order: readonly string[],
  focused: string | null,
  move: FocusMove,
): string | null {
  if (order.length === 0) return null;
  const last = order.length - 1;
  if (move === "first") return order[0]!;
  if (move === "last") return order[last]!;
  const at = focused === null ? -1 : order.indexOf(focused);
  if (at < 0) return order[0]!;
  const next = move === "next" ? Math.min(at + 1, last) : Math.max(at - 1, 0);
  return order[next]!;
}

/** The move a key stands for, or null for any other key. Modified keys are the view's own. */
export function moveOfKey(key: string): FocusMove | null {
  switch (key) {
    case "ArrowDown":
      return "next";
    case "ArrowUp":
      return "previous";
    case "Home":
      return "first";
    case "End":
      return "last";
    default:
      return null;
  }
}
