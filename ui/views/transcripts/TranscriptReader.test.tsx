// @vitest-environment jsdom
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Segment, Transcript } from "../../model/types";
import { appStore, initialState } from "../../store";
import { setupCoreTests } from "../../testing/coreTests";
import { project, transcript } from "../../testing/sampleProject";
import { TranscriptsView } from "./TranscriptsView";

vi.setConfig({ testTimeout: 30000 });

const kit = setupCoreTests();

const word = (w: string, startTime: number, endTime: number) => ({
  word: w,
  startTime,
  endTime,
  confidence: 0.8,
  speakerId: "spk-1",
});
const words = [word("We", 3, 3.4), word("met", 3.4, 3.8), word("Mariah.", 3.8, 4.6)];
const interview = transcript({
  id: "t1",
  sourceFileName: "one.mov",
  segments: [
    { id: "g1", speakerId: "spk-1", text: "We met Mariah.", startTime: 3, endTime: 5, words },
  ],
  words,
});

function openInterview() {
  const p = project({ transcripts: [interview] });
  appStore.setState({
    ...initialState(),
    projects: [p],
    currentProjectId: p.id,
    currentView: "transcripts",
  });
}

const now = (): Transcript => appStore.getState().currentProject()!.transcripts[0]!;
const segmentNow = (): Segment => now().segments[0]!;
const undoButton = () =>
  within(screen.getByRole("toolbar", { name: "Corrections of one.mov" })).getByRole("button", {
    name: "Undo",
  });
const card = () =>
  screen.getByRole("button", { name: "Remove one.mov" }).closest("li") as HTMLElement;

afterEach(() => {
  cleanup();
});

async function startCorrecting() {
  const user = userEvent.setup();
  openInterview();
  render(<TranscriptsView />);
  await user.click(screen.getByRole("button", { name: "Read transcript of one.mov" }));
  await user.click(screen.getByRole("button", { name: "Correct segment at 00:00:03" }));
  const field = screen.getByRole("textbox", { name: "Corrected text of segment at 00:00:03" });
  return { user, field };
}

describe("corrections in the transcript reader", () => {
  it("corrects a segment with Enter, marks the card, and takes it back with Undo", async () => {
    const { user, field } = await startCorrecting();
    expect(field).toHaveProperty("value", "We met Mariah.");
    expect(document.activeElement).toBe(field);
    // Typing a space in the field types; it does not play the row.
    await user.clear(field);
    await user.type(field, "We met María.{Enter}");
    expect(kit.core.calls.filter((c) => c.cmd === "check_file_exists")).toEqual([]);

    expect(segmentNow().text).toBe("We met María.");
    expect(segmentNow().words.map((w) => [w.word, w.startTime, w.endTime])).toEqual([
      ["We", 3, 3.4],
      ["met", 3.4, 3.8],
      ["María.", 3.8, 4.6],
    ]);
    const reader = screen.getByRole("list", { name: "Transcript of one.mov" });
    expect(within(reader).getByText(/We met María\./)).toBeTruthy();
    expect(within(card()).getByText("Corrected")).toBeTruthy();
    await vi.waitFor(() =>
      expect(document.activeElement?.getAttribute("aria-label")).toBe(
        "Correct segment at 00:00:03",
      ),
    );

    await user.click(undoButton());
    expect(segmentNow()).toBe(interview.segments[0]);
    expect(now().words).toEqual(interview.words);
    expect(within(card()).queryByText("Corrected")).toBeNull();
    expect(screen.getByRole("status").textContent).toBe("Correction undone.");
    expect(undoButton()).toHaveProperty("disabled", true);
  });

  it("refuses a correction that empties the segment and keeps the editor open", async () => {
    const { user, field } = await startCorrecting();
    await user.clear(field);
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(screen.getByRole("alert").textContent).toBe(
      "A correction cannot leave the segment without words: remove words, not the segment.",
    );
    expect(field.getAttribute("aria-invalid")).toBe("true");
    expect(segmentNow()).toBe(interview.segments[0]);
    expect(appStore.getState().isDirty).toBe(false);

    await user.type(field, "x{Escape}");
    expect(screen.queryByRole("textbox", { name: /^Corrected text of/ })).toBeNull();
    expect(segmentNow()).toBe(interview.segments[0]);
    expect(undoButton()).toHaveProperty("disabled", true);
  });

  it("undoes one correction per Ctrl+Z, newest first, and drops one the segment outgrew", async () => {
    const { user, field } = await startCorrecting();
    await user.clear(field);
    await user.type(field, "We met Maria.{Enter}");
    await user.click(screen.getByRole("button", { name: "Correct segment at 00:00:03" }));
    const again = screen.getByRole("textbox", { name: "Corrected text of segment at 00:00:03" });
    await user.clear(again);
    await user.type(again, "We met Maria Lopez.{Enter}");
    expect(segmentNow().text).toBe("We met Maria Lopez.");

    const row = screen.getByRole("listitem", { name: /at 00:00:03/ });
    row.focus();
    await user.keyboard("{Control>}z{/Control}");
    expect(segmentNow().text).toBe("We met Maria.");

    // Another change replaces the segment: the older step no longer applies.
    const changed = { ...segmentNow(), speakerId: "spk-2" };
    appStore.getState().restoreSegment("t1", changed);
    row.focus();
    await user.keyboard("{Control>}z{/Control}");
    expect(segmentNow()).toBe(changed);
    expect(screen.getByRole("status").textContent).toBe(
      "That correction can no longer be undone: the segment has changed since.",
    );
    expect(undoButton()).toHaveProperty("disabled", true);
  });
});
