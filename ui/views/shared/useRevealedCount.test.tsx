// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { beginUrgentWork } from "../../project/urgentWork";
import { useRevealedCount } from "./useRevealedCount";

describe("rows revealed a batch at a time", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const nextFrame = () => act(() => vi.advanceTimersToNextFrame() && vi.runOnlyPendingTimers());

  it("draws the first rows at once and a batch after each frame until all are drawn", () => {
    const { result, rerender } = renderHook(
      ({ total }) => useRevealedCount(total, { first: 3, batch: 4 }),
      {
        initialProps: { total: 12 },
      },
    );
    const counts = [result.current[0]];
    for (let i = 0; i < 4; i++) {
      nextFrame();
      counts.push(result.current[0]);
    }
    expect(counts).toEqual([3, 7, 11, 12, 12]);
    // A longer list (another tab) goes on from there; a shorter one is drawn whole.
    rerender({ total: 20 });
    expect(result.current[0]).toBe(12);
    nextFrame();
    expect(result.current[0]).toBe(16);
    rerender({ total: 5 });
    expect(result.current[0]).toBe(5);
  });

  it("adds no batch while a save runs, and goes on once it ends or after waiting long enough", () => {
    const { result } = renderHook(() => useRevealedCount(100, { first: 3, batch: 4 }));
    // A frame and the task after it, without running the longer wait for the save as well.
    const frameOnly = () => act(() => vi.advanceTimersToNextFrame() && vi.advanceTimersByTime(1));
    let endSave = beginUrgentWork();
    frameOnly();
    frameOnly();
    expect(result.current[0]).toBe(3);
    act(() => endSave());
    frameOnly();
    expect(result.current[0]).toBe(7);
    // A save that hangs holds the list back for a while, not for ever.
    endSave = beginUrgentWork();
    frameOnly();
    expect(result.current[0]).toBe(7);
    act(() => vi.advanceTimersByTime(3000));
    expect(result.current[0]).toBe(11);
    endSave();
  });

  it("draws everything at once when asked", () => {
    const { result } = renderHook(() => useRevealedCount(1000, { first: 10, batch: 10 }));
    expect(result.current[0]).toBe(10);
    act(() => result.current[1]());
    expect(result.current[0]).toBe(1000);
  });

  it("draws a short list whole at once", () => {
    const { result } = renderHook(() => useRevealedCount(2));
    expect(result.current[0]).toBe(2);
  });
});
