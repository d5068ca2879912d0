import { describe, expect, it } from "vitest";
import type { Clock } from "../model/clock";
import { ManualClock } from "./clock";

// A polling loop as the workflows write them: ask, and sleep between answers.
async function pollUntilDone(clock: Clock, answers: string[], seen: number[]): Promise<string> {
  for (;;) {
    seen.push(clock.now());
    const answer = answers.shift()!;
    if (answer !== "processing") return answer;
    await clock.sleep(3000);
  }
}

describe("ManualClock", () => {
  it("wakes a polling loop once per interval, only as far as time was moved", async () => {
    const clock = new ManualClock(0);
    const seen: number[] = [];
    let result: string | undefined;
    void pollUntilDone(clock, ["processing", "processing", "processing", "completed"], seen).then(
      (r) => (result = r),
    );
    await clock.advance(5999);
    expect(seen).toEqual([0, 3000]);
    expect(clock.sleeping).toBe(1);
    await clock.advance(1);
    expect(seen).toEqual([0, 3000, 6000]);
    await clock.advance(3000);
    expect(seen).toEqual([0, 3000, 6000, 9000]);
    expect(result).toBe("completed");
    expect(clock.now()).toBe(9000);
  });

  it("wakes sleepers in the order of their times, then of their sleeps", async () => {
    const clock = new ManualClock(0);
    const woke: string[] = [];
    void clock.sleep(200).then(() => woke.push("late"));
    void clock.sleep(100).then(() => woke.push("first"));
    void clock.sleep(100).then(() => woke.push("second"));
    await clock.advance(1000);
    expect(woke).toEqual(["first", "second", "late"]);
  });
});
