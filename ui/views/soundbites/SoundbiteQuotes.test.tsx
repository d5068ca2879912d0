// @vitest-environment jsdom
import { screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Project } from "../../model/types";
import { appStore } from "../../store";
import { renderView, setupViewTests } from "../../testing/renderView";
import {
  project,
  soundbite,
  soundbiteVersion,
  transcript,
  spoken,
} from "../../testing/sampleProject";
import { SoundbitesView } from "./SoundbitesView";

setupViewTests({ state: () => ({ currentView: "soundbites" }) });

const current = () => appStore.getState().currentProject() as Project;
const rowOf = (text: string) => screen.getByText(`“${text}”`).closest("li") as HTMLElement;

describe("quote checks in the soundbites view", () => {
  it("shows each soundbite's status and the summary, fixes a soundbite's timing, and plays the focused row with Space", async () => {
    const t = transcript({
      id: "t-river",
      words: [
        ...spoken("The water came overnight.", 10),
        ...spoken("Nobody ever came to the harbour.", 40),
      ],
    });
    const water = soundbite(t.id, {
      id: "sb-water",
      text: "The water came overnight.",
      startTime: 10,
      endTime: 11.9,
    });
    const harbour = soundbite(t.id, {
      id: "sb-harbour",
      text: "Nobody ever came to the harbour.",
      startTime: 0,
      endTime: 2.9,
      durationSeconds: 2.9,
    });
    const p = project({
      transcripts: [
        { ...t, soundbiteVersions: [soundbiteVersion(t.id, { soundbites: [water, harbour] })] },
      ],
    });
    appStore.setState({ projects: [p], currentProjectId: p.id });
    const { user } = renderView(<SoundbitesView />);

    const summary = () => document.querySelector(".quote-summary")?.textContent;
    expect(summary()).toBe("1 of 2 quotes differ from the transcript");
    expect(
      within(rowOf("The water came overnight.")).getByRole("img", {
        name: "Quote matches the transcript",
      }),
    ).toBeTruthy();

    await user.click(
      within(rowOf("Nobody ever came to the harbour.")).getByRole("button", {
        name: "Fix timing: move to 00:00:40 – 00:00:42",
      }),
    );
    const moved = current().transcripts[0]!.soundbiteVersions[0]!.soundbites[1]!;
    expect([moved.text, moved.startTime, moved.endTime]).toEqual([
      "Nobody ever came to the harbour.",
      40,
      42.9,
    ]);
    expect(moved.durationSeconds).toBeCloseTo(2.9);
    expect(appStore.getState().isDirty).toBe(true);
    expect(summary()).toBe("All 2 quotes match the transcript");

    // The keyboard's row plays with Space, and Space stars nothing.
    await user.keyboard("{ArrowDown}{ArrowDown} ");
    const panel = document.querySelector<HTMLElement>(".player-panel")!;
    expect(panel.hidden).toBe(false);
    expect(panel.querySelector(".player-title")?.textContent).toBe(
      "Nobody ever came to the harbour.",
    );
    expect(current().transcripts[0]!.soundbiteVersions[0]!.soundbites[1]!.userSelected).toBe(false);
  });
});
