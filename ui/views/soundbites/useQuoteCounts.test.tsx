// @vitest-environment jsdom
import { renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Transcript } from "../../model/types";
import { soundbite, soundbiteVersion, transcript, spoken } from "../../testing/sampleProject";
import { useQuoteCounts } from "./useQuoteCounts";

function interview(id: string, starts: number[]): Transcript {
  const t = transcript({ id, words: spoken("The water came overnight.", 10) });
  const bites = starts.map((start, i) =>
    soundbite(id, {
      id: `${id}-${i}`,
      text: "The water came overnight.",
      startTime: start,
      endTime: start + 1.9,
    }),
  );
  return { ...t, soundbiteVersions: [soundbiteVersion(id, { soundbites: bites })] };
}

describe("the quote summary's counts", () => {
  it("are counted at once when they fit the render's time, else after it in steps, never stale", async () => {
    const first = [interview("t-1", [10, 30]), interview("t-2", [10])];
    const expected = { total: 3, differs: 1, close: 0, noTiming: 0 };
    expect(renderHook(() => useQuoteCounts(first, "segments")).result.current).toEqual(expected);

    // No time at all in the render: nothing shown until the checks are done.
    const later = [interview("t-3", [10, 30]), interview("t-4", [50])];
    const { result, rerender } = renderHook(
      ({ transcripts }) => useQuoteCounts(transcripts, "segments", -1),
      { initialProps: { transcripts: later } },
    );
    expect(result.current).toBeNull();
    await waitFor(() => expect(result.current).toEqual({ ...expected, differs: 2 }));
    // Counts of the project before a change are not shown for the changed one.
    rerender({ transcripts: [interview("t-5", [10])] });
    expect(result.current).toBeNull();
    await waitFor(() => expect(result.current).toEqual({ ...expected, total: 1, differs: 0 }));
  });
});
