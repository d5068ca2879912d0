// Core events for tests, delivered the way the window shell delivers them.

// The bridge installs the page's entry point for events when it loads.
import "../bridge";

/** Delivers the event `name` with `payload` to the page's listeners. */
export function emit(name: string, payload: unknown): void {
  const entry = globalThis.__tessaro_event__;
  if (!entry) throw new Error("The bridge has not installed its event entry point");
  entry(name, payload);
}
