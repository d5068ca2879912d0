// The narrative's document-wide keys: arrows move the focus over sections and the clips of
// expanded sections, Alt with an arrow moves the focused item within its list, Enter folds
// the focused section, Space plays or pauses the focused clip. After every focus change or move the item is scrolled just into view.
// Focus that arrives by Tab or a click (a drag handle, a clip's tools) makes its section or clip
// the focused item too, so Alt with an arrow works from wherever the item has focus.

import { useEffect, useLayoutEffect, useMemo, useRef } from "react";
import type { Clip, Section } from "../../model/types";
import { useListKeyboard } from "../shared/useListKeyboard";
import { keyboardReorder, locateKey, narrativeFocusOrder, type Reorder } from "./model/focus";

export interface NarrativeKeyboardOptions {
  sections: readonly Section[];
  expanded: ReadonlySet<string>;
  enabled: boolean;
  onToggle(sectionId: string): void;
  onReorder(reorder: Reorder): void;
  /** Space on a focused clip: plays or pauses it. */
  onPlayClip?(clip: Clip): void;
}

/** Buttons and links answer Enter themselves (a section's own header folds it that way). */
function answersEnter(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && target.closest("button, a[href], summary") !== null;
}

/** Controls that Space presses or ticks keep it. */
function answersSpace(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLElement &&
    target.closest("button, a[href], summary, input, select, textarea") !== null
  );
}

function bringIntoView(key: string) {
  const quoted = key.replace(/["\\]/g, "\\$&");
  const item = document.querySelector<HTMLElement>(`[data-focus-key="${quoted}"]`);
  if (!item) return;
  const target = item.querySelector<HTMLElement>("[data-focus-target]") ?? item;
  // Focus already inside the item (its handle, say) stays where the user put it.
  if (!item.contains(document.activeElement)) target.focus({ preventScroll: true });
  item.scrollIntoView({ block: "nearest", inline: "nearest" });
}

export function useNarrativeKeyboard({
  sections,
  expanded,
  enabled,
  onToggle,
  onReorder,
  onPlayClip,
}: NarrativeKeyboardOptions): [string | null, (key: string | null) => void] {
  const order = useMemo(() => narrativeFocusOrder(sections, expanded), [sections, expanded]);
  const scrollPending = useRef(false);
  // Focus the user put on an item themselves needs no scrolling or moving after it.
  const followingFocus = useRef(false);
  const [focused, focus] = useListKeyboard(order, {
    enabled,
    onFocusChange: () => {
      if (!followingFocus.current) scrollPending.current = true;
    },
    onKey: (event, now) => {
      const { key } = event;
      if (key === " " && onPlayClip) {
        if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return false;
        if (answersSpace(event.target)) return false;
        const item = locateKey(sections, now);
        if (item?.kind !== "clip") return false;
        const clip = sections[item.section]?.clips[item.clip];
        if (clip) onPlayClip(clip);
        return true;
      }
      if (key !== "ArrowDown" && key !== "ArrowUp" && key !== "Enter") return false;
      if (event.ctrlKey || event.metaKey || event.shiftKey) return false;
      if (event.altKey) {
        if (key === "Enter") return false;
        const reorder = keyboardReorder(sections, now, key === "ArrowDown" ? "down" : "up");
        if (reorder) {
          scrollPending.current = true;
          onReorder(reorder);
        }
        return true;
      }
      if (key !== "Enter" || answersEnter(event.target)) return false;
      const item = locateKey(sections, now);
      if (item?.kind !== "section") return false;
      onToggle((sections[item.section] as Section).id);
      return true;
    },
  });

  const latest = useRef({ order, focused, focus });
  useEffect(() => {
    latest.current = { order, focused, focus };
  });
  useEffect(() => {
    if (!enabled) return;
    // Focus from a press follows the row's own click instead: changing the focused item (and
    // with it the row's look) between the press and the release would move the button away
    // from under the pointer.
    let pressed = false;
    const onPointerDown = () => {
      pressed = true;
    };
    const onKeyDown = () => {
      pressed = false;
    };
    const onFocusIn = (event: FocusEvent) => {
      if (pressed || !(event.target instanceof HTMLElement)) return;
      // The nearest item, or for the rest of an open section's body (its rationale toggle,
      // say) the section itself.
      const key =
        event.target.closest<HTMLElement>("[data-focus-key]")?.dataset["focusKey"] ??
        event.target.closest<HTMLElement>("[data-focus-owner]")?.dataset["focusOwner"];
      const now = latest.current;
      if (key === undefined || key === now.focused || !now.order.includes(key)) return;
      followingFocus.current = true;
      now.focus(key);
      followingFocus.current = false;
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    document.addEventListener("keydown", onKeyDown, true);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown, true);
      document.removeEventListener("keydown", onKeyDown, true);
      document.removeEventListener("focusin", onFocusIn);
    };
  }, [enabled]);

  useLayoutEffect(() => {
    if (!scrollPending.current) return;
    scrollPending.current = false;
    if (focused !== null) bringIntoView(focused);
  });

  return [focused, focus];
}
