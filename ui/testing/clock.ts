// A clock for tests of work that waits or polls: time moves only when the test moves it.

import type { Clock } from "../model/clock";
import { settle } from "./fakeCore";

interface Sleeper {
  at: number;
  order: number;
  wake: () => void;
}

export class ManualClock implements Clock {
  private time: number;
  private sleepers: Sleeper[] = [];
  private made = 0;

  constructor(start = Date.parse("2026-01-01T00:00:00.000Z")) {
    this.time = start;
  }

  now(): number {
    return this.time;
  }

  sleep(ms: number): Promise<void> {
    return new Promise((wake) => {
      this.sleepers.push({ at: this.time + Math.max(0, ms), order: this.made++, wake });
    });
  }

  /** How many sleeps are waiting. */
  get sleeping(): number {
    return this.sleepers.length;
  }

  /**
   * Moves time forward by `ms`. Sleepers wake in the order of their times, each at its own
   * time, and the work each one resumes runs before the next wakes, so a loop that sleeps
   * again inside the span wakes again too.
   */
  async advance(ms: number): Promise<void> {
    const until = this.time + ms;
    for (;;) {
      this.sleepers.sort((a, b) => a.at - b.at || a.order - b.order);
      const next = this.sleepers[0];
      if (!next || next.at > until) break;
      this.sleepers.shift();
      this.time = next.at;
      next.wake();
      await settle();
    }
    this.time = until;
    await settle();
  }
}
