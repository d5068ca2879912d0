import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { scrollToTopSmoothly, type Scroller } from "./scrollToTop";

/** A scroller whose smooth scrolls the test ends where it likes, as the engine may. */
function scroller(startAt: number) {
  const events = new EventTarget();
  let top = startAt;
  const asked: ScrollToOptions[] = [];
  Object.defineProperty(events, "scrollTop", { get: () => top });
  const element = Object.assign(events, {
    scrollTo: (options: ScrollToOptions) => asked.push(options),
  }) as unknown as Scroller & EventTarget;
  const scrolledTo = (at: number) => {
    top = at;
    element.dispatchEvent(new Event("scroll"));
  };
  return { element, asked, scrolledTo };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("back to top", () => {
  it("asks again where a smooth scroll ended short of the top, until it is there", () => {
    const { element, asked, scrolledTo } = scroller(250_000);
    scrollToTopSmoothly(element);
    expect(asked).toEqual([{ top: 0, behavior: "smooth" }]);
    scrolledTo(120_000);
    scrolledTo(90_000);
    vi.advanceTimersByTime(199);
    expect(asked).toHaveLength(1);
    // Rested short of the top: asked once more.
    vi.advanceTimersByTime(1);
    expect(asked).toHaveLength(2);
    scrolledTo(0);
    vi.advanceTimersByTime(1000);
    expect(asked).toHaveLength(2);
  });

  it("leaves the scroll to the editor once they scroll on their own", () => {
    const own = scroller(5000);
    scrollToTopSmoothly(own.element);
    own.element.dispatchEvent(new Event("wheel"));
    own.scrolledTo(6000);
    vi.advanceTimersByTime(5000);
    expect(own.asked).toHaveLength(1);
  });

  it("jumps to the top where the smooth scroll made no way, or kept falling short", () => {
    const stuck = scroller(5000);
    scrollToTopSmoothly(stuck.element);
    stuck.scrolledTo(4000);
    vi.advanceTimersByTime(200);
    // Rested at the place it was asked from the last time: no more smooth asks.
    stuck.scrolledTo(4000);
    vi.advanceTimersByTime(200);
    expect(stuck.asked.map((a) => a.behavior)).toEqual(["smooth", "smooth", "instant"]);
    vi.advanceTimersByTime(60_000);
    expect(stuck.asked).toHaveLength(3);

    const short = scroller(100_000);
    scrollToTopSmoothly(short.element);
    for (let at = 90_000; at > 0; at -= 10_000) {
      short.scrolledTo(at);
      vi.advanceTimersByTime(200);
    }
    expect(short.asked.filter((a) => a.behavior === "smooth")).toHaveLength(8);
    expect(short.asked.at(-1)).toEqual({ top: 0, behavior: "instant" });
  });

  it("stops asking when told to", () => {
    const { element, asked } = scroller(5000);
    const stop = scrollToTopSmoothly(element);
    stop();
    vi.advanceTimersByTime(5000);
    expect(asked).toHaveLength(1);
  });
});
