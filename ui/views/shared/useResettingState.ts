import { useCallback, useEffect, useRef, useState } from "react";

/**
 * A state that can be set for a while: `set(value, ms)` shows `value` and returns to `rest`
 * after `ms` milliseconds; a later set replaces the pending return. Timers end with the view.
 */
export function useResettingState<T>(rest: T): [T, (value: T, ms?: number) => void] {
  const [value, setValue] = useState<T>(rest);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const restRef = useRef(rest);

  useEffect(() => () => clearTimeout(timer.current), []);

  const set = useCallback((next: T, ms?: number) => {
    clearTimeout(timer.current);
    timer.current = undefined;
    setValue(next);
    if (ms !== undefined) {
      timer.current = setTimeout(() => {
        timer.current = undefined;
        setValue(restRef.current);
      }, ms);
    }
  }, []);

  return [value, set];
}
