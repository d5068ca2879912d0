// The document-level list keyboard of a view: arrows, Home and End move the focus over the
// view's keyboard order while the view is shown. Keys typed into a text field, a text area or
// a choice list stay theirs.

import { useCallback, useEffect, useRef, useState } from "react";
import { moveFocus, moveOfKey } from "./model/listFocus";

export interface ListKeyboardOptions {
  /** Off while the view has nothing to page through (no narrative shown, say). */
  enabled?: boolean;
  /**
   * The view's own keys (Enter, P, Alt with an arrow…), asked first; answering true marks the
   * key as handled and suppresses the page's default action.
   */
  onKey?(event: KeyboardEvent, focused: string | null): boolean;
  /** Called after every focus change, to bring the focused card or row into view. */
  onFocusChange?(key: string): void;
}

export function typesText(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return !["checkbox", "radio", "button", "submit", "reset", "range", "color", "file"].includes(
    target.type,
  );
}

/** The focused key of `order` and its setter (a click on a row focuses it too). */
export function useListKeyboard(
  order: readonly string[],
  options: ListKeyboardOptions = {},
): [string | null, (key: string | null) => void] {
  const [focused, setFocused] = useState<string | null>(null);
  // The listener is added once; it reads the latest order, focus and options from here.
  const latest = useRef({ order, focused, options });
  useEffect(() => {
    latest.current = { order, focused, options };
  });

  const focus = useCallback((key: string | null) => {
    latest.current.focused = key;
    setFocused(key);
    if (key !== null) latest.current.options.onFocusChange?.(key);
  }, []);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const { order: current, focused: now, options: opts } = latest.current;
      if (opts.enabled === false || current.length === 0 || typesText(event.target)) return;
      if (opts.onKey?.(event, now)) {
        event.preventDefault();
        return;
      }
      if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
      const move = moveOfKey(event.key);
      if (move === null) return;
      event.preventDefault();
      const next = moveFocus(current, now, move);
      if (next !== now) focus(next);
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [focus]);

  return [focused, focus];
}
