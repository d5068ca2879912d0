import { describe, expect, it } from "vitest";
import { runInSlices, runSteps, type Steps } from "./steps";

/** Records each step it runs; throws at step `failAt` when given. */
function* counting(count: number, log: string[], failAt?: number): Steps<string> {
  for (let i = 1; i <= count; i++) {
    if (i === failAt) throw new Error(`step ${i} failed`);
    log.push(`step ${i}`);
    yield;
  }
  return `${count} steps`;
}

describe("running a writer's steps", () => {
  it("runs them all at once", () => {
    const log: string[] = [];
    expect(runSteps(counting(3, log))).toBe("3 steps");
    expect(log).toEqual(["step 1", "step 2", "step 3"]);
  });

  // Each step takes `stepMs` on the fake clock; a pause comes once a slice has run its budget.
  it.each([
    { stepMs: 4, budgetMs: 10, pausesAfter: [3] },
    { stepMs: 5, budgetMs: 10, pausesAfter: [2, 4] },
    { stepMs: 30, budgetMs: 10, pausesAfter: [1, 2, 3, 4, 5] },
    { stepMs: 1, budgetMs: 10, pausesAfter: [] },
  ])("pauses after a slice of $budgetMs ms with steps of $stepMs ms", async (c) => {
    let clock = 0;
    const log: string[] = [];
    const steps = (function* () {
      const inner = counting(5, log);
      for (;;) {
        const step = inner.next();
        if (step.done) return step.value;
        clock += c.stepMs;
        yield;
      }
    })();
    const pause = async () => {
      log.push("pause");
    };
    const text = await runInSlices(steps, pause, c.budgetMs, () => clock);
    expect(text).toBe("5 steps");
    const pausesAfter = log.flatMap((entry, index) =>
      entry === "pause" ? [log.slice(0, index).filter((e) => e !== "pause").length] : [],
    );
    expect(pausesAfter).toEqual(c.pausesAfter);
  });

  it("rejects with a step's error and runs nothing after it", async () => {
    const log: string[] = [];
    let clock = 0;
    const pause = async () => {
      log.push("pause");
    };
    const run = runInSlices(counting(5, log, 3), pause, 10, () => (clock += 20));
    await expect(run).rejects.toThrow("step 3 failed");
    expect(log).toEqual(["step 1", "pause", "step 2", "pause"]);
  });
});
