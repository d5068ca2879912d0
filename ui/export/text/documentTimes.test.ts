import { describe, expect, it } from "vitest";
import type { Project, Transcript } from "../../model/types";
import {
  interview1,
  interview2,
  riverNarrative,
  riverProject,
  riverThemes,
} from "./fixtures/riverFilm";
import { writePaperEdit } from "./paperEdit";
import { writeSelectsLog } from "./selectsLog";
import { writeThematicPaperEdit } from "./thematicPaperEdit";

// Interview 1 was shot with a start timecode of 10:00:00:00 at 25 fps; interview 2 has none.
const camera: Transcript = {
  ...interview1,
  mediaFacts: {
    durationSeconds: 120,
    hasVideo: true,
    frameRate: 25,
    startTimecode: { text: "10:00:00:00", rate: 25, dropFrame: false },
    timeReferenceSeconds: null,
    audioChannels: 2,
    audioSampleRate: 48000,
  },
};
const project = (sourceTimecodeInDocuments?: boolean): Project => ({
  ...riverProject,
  settings: { ...riverProject.settings, frameRate: 25, sourceTimecodeInDocuments },
  transcripts: [camera, interview2],
});

describe("source timecode in documents", () => {
  it("gives the camera's timecode in the paper edit, and media times for media without one", () => {
    const lines = writePaperEdit(project(), riverNarrative).split("\n");
    // Source labels count frames as the edit decision list does: 11.75 s is frame 293.75 → 294.
    expect(lines.filter((line) => line.includes("TC: "))).toEqual([
      "     TC: 10:00:10:06 → 10:00:11:19 (2s) | Cut position: 0s",
      "     TC: 00:01:00:06 → 00:01:01:06 (1s) | Cut position: 2s",
      "     TC: 00:00:05:00 → 00:00:06:12 (2s) | Cut position: 3s",
    ]);
  });

  it("adds the source timecode to the selects log and uses it in the thematic paper edit", () => {
    const log = writeSelectsLog(project(undefined), true);
    expect(log).toContain(
      '  1. [Mara]\n     10s → 12s (2s)\n     TC: 10:00:10:00 → 10:00:12:00\n     "We built it"\n',
    );
    const thematic = writeThematicPaperEdit(
      "River Film",
      riverThemes,
      [camera, interview2],
      25,
      "segments",
    );
    expect(thematic).toContain(
      "  2. [Mara] — Interview_01.mov\n     TC: 10:00:10:00 → 10:00:12:00 (2s)\n",
    );
    expect(thematic).toContain(
      "  1. [Joe] — Interview_02.mov\n     TC: 00:00:59:00 → 00:01:01:00 (2s)\n",
    );
  });

  it("writes the documents as before when the option is off", () => {
    const off = project(false);
    const before = { ...off, transcripts: [interview1, interview2] };
    expect(writePaperEdit(off, riverNarrative)).toBe(writePaperEdit(before, riverNarrative));
    expect(writeSelectsLog(off, true)).toBe(writeSelectsLog(before, true));
    expect(
      writeThematicPaperEdit(
        "R",
        riverThemes,
        [camera, interview2],
        25,
        "segments",
        undefined,
        false,
      ),
    ).toBe(writeThematicPaperEdit("R", riverThemes, [interview1, interview2], 25, "segments"));
  });
});
