import { describe, expect, it } from "vitest";
import type { Narrative, Project } from "../../model/types";
import { localDateTime } from "./clock";
import {
  fixedClock,
  interview1,
  interview2,
  riverNarrative,
  riverProject,
  riverThemes,
} from "./fixtures/riverFilm";
import { writeNarrationSuggestions } from "./narration";
import { writePaperEdit } from "./paperEdit";
import { writeSelectsLog } from "./selectsLog";
import { writeProjectSummary } from "./summary";
import { writeThematicPaperEdit } from "./thematicPaperEdit";

const R = "─".repeat(60);
const D = "═".repeat(60);

describe("writePaperEdit", () => {
  it("writes the outline with target Auto, speaker shares, stars and narration", () => {
    expect(writePaperEdit(riverProject, riverNarrative, fixedClock)).toBe(
      [
        R,
        "PAPER EDIT: River Film",
        R,
        "",
        "Generated: 04/03/2026 05:06:07",
        "Target Length: Auto",
        "Assembled Length: 4s",
        "Frame Rate: 25 fps",
        "",
        "ABOUT: A flooded valley",
        "AUDIENCE: Festival jury",
        "",
        R,
        "EDITORIAL APPROACH",
        R,
        "",
        "Start with the flood.",
        "",
        R,
        "SPEAKER BALANCE",
        R,
        "",
        "  Mara: 2s (37.5%)",
        "  Joe: 1s (25.0%)",
        "  Ana: 2s (37.5%)",
        "",
        R,
        "THEMES",
        R,
        "",
        "  • Water",
        "  • Home",
        "",
        R,
        "NARRATIVE OUTLINE",
        R,
        "",
        D,
        "SECTION 1: OPENING",
        "Duration: 3s",
        D,
        "",
        "  The flood arrives.",
        "",
        "  EDITORIAL RATIONALE:",
        "  Grab attention.",
        "",
        "  1. [Mara] Interview_01.mov ★",
        "     TC: 00:00:10:06 → 00:00:11:18 (2s) | Cut position: 0s",
        '     "We built it"',
        "     → Strong open",
        "",
        "  2. [Joe] Interview_02.mov",
        "     TC: 00:01:00:06 → 00:01:01:06 (1s) | Cut position: 2s",
        '     "water came"',
        "",
        "",
        D,
        "SECTION 2: TURN",
        "Duration: 2s",
        D,
        "",
        "  Leaving home.",
        "",
        "  EDITORIAL RATIONALE:",
        "  Shift of mood.",
        "",
        "  3. [Ana] a.mov",
        "     TC: 00:00:05:00 → 00:00:06:12 (2s) | Cut position: 3s",
        '     "We left"',
        "     → Closes the arc",
        "",
        "  🎙 SUGGESTED NARRATION (~4s):",
        '  "Years later, the valley is quiet."',
        "",
        R,
        "END OF PAPER EDIT — 3 clips total",
        R,
      ].join("\n"),
    );
  });

  it("shows a set target length and leaves out an empty themes block", () => {
    const project: Project = {
      ...riverProject,
      lastNarrativeConfig: { targetLengthSeconds: 600, modelChoice: "gpt", enableNarration: true },
    };
    const text = writePaperEdit(project, { ...riverNarrative, themes: [] }, fixedClock);
    expect(text).toContain("\nTarget Length: 10:00\n");
    expect(text).not.toContain("THEMES");
  });

  // A model may leave the estimate out; the heading then gives no length rather than NaN.
  it.each([
    ["no estimate", undefined],
    ["an estimate that is not a number", "8"],
  ])("heads a narration with %s without a length", (_what, estimate) => {
    const sections = riverNarrative.sections.map((s) =>
      s.narration
        ? { ...s, narration: { text: s.narration.text, estimatedDurationSeconds: estimate } }
        : s,
    );
    const narrative = { ...riverNarrative, sections } as unknown as Narrative;
    const text = writePaperEdit(riverProject, narrative, fixedClock);
    expect(text).toContain("\n  🎙 SUGGESTED NARRATION:\n");
    expect(text).not.toContain("NaN");
  });
});

describe("writeNarrationSuggestions", () => {
  it("lists each section's narration and trims the end", () => {
    expect(writeNarrationSuggestions(riverNarrative)).toBe(
      "TURN\n\nYears later, the valley is quiet.",
    );
  });

  it("is nothing when no section has narration text", () => {
    const sections = riverNarrative.sections.map((section, index) => ({
      ...section,
      narration: index === 0 ? undefined : { text: "", estimatedDurationSeconds: 0 },
    }));
    expect(writeNarrationSuggestions({ ...riverNarrative, sections })).toBeUndefined();
  });
});

describe("writeProjectSummary", () => {
  it("summarises the project with its narrative", () => {
    expect(writeProjectSummary(riverProject, riverNarrative, riverThemes, 2, fixedClock)).toBe(
      [
        "PROJECT SUMMARY: River Film",
        "─".repeat(40),
        "",
        "Generated: 04/03/2026 05:06:07",
        "Model: Gemini 3.1 Pro",
        "",
        "Total Interview Duration: 25:00",
        "Assembled Length: 4s",
        "Clips: 3",
        "Starred: 2",
        "",
        "Themes:",
        "  - Water",
        "  - Home",
      ].join("\n"),
    );
  });

  it("summarises a project without a narrative from the themes in use", () => {
    expect(writeProjectSummary(riverProject, undefined, [riverThemes[1]!], 0, fixedClock)).toBe(
      [
        "PROJECT SUMMARY: River Film",
        "─".repeat(40),
        "",
        "Generated: N/A",
        "Model: Unknown",
        "",
        "Total Interview Duration: 25:00",
        "Assembled Length: N/A",
        "Clips: 0",
        "Starred: 0",
        "",
        "Themes:",
        "  - Home",
      ].join("\n"),
    );
  });

  it("names an unknown model by its key and writes no themes block without themes", () => {
    const narrative: Narrative = { ...riverNarrative, themes: [], modelChoice: "llama" };
    const text = writeProjectSummary(riverProject, narrative, [], 1, fixedClock);
    expect(text).toContain("\nModel: llama\n");
    expect(text.endsWith("Starred: 1")).toBe(true);
  });
});

describe("writeSelectsLog", () => {
  it("lists the starred clips with model picks, counted once, total equal to the lines", () => {
    expect(writeSelectsLog(riverProject, true, fixedClock)).toBe(
      [
        R,
        "SELECTS LOG: River Film",
        R,
        "Generated: 04/03/2026 05:06:07",
        "Total starred: 2",
        "",
        D,
        "Interview_01.mov (2 starred)",
        D,
        "",
        "  1. [Mara]",
        "     10s → 12s (2s)",
        '     "We built it"',
        "",
        "  2. [Mara]",
        "     13s → 13s (1s)",
        '     "together"',
        "",
        R,
        "END — 2 starred clips total",
        R,
      ].join("\n"),
    );
  });

  it("leaves out the model's picks when asked", () => {
    const text = writeSelectsLog(riverProject, false, fixedClock);
    expect(text).toContain("\nTotal starred: 1\n");
    expect(text).toContain("\nInterview_01.mov (1 starred)\n");
    expect(text).not.toContain("together");
    expect(text.endsWith(`END — 1 starred clips total\n${R}`)).toBe(true);
  });
});

describe("writeThematicPaperEdit", () => {
  it("groups every soundbite of the source under its theme, Other Clips last", () => {
    expect(
      writeThematicPaperEdit(
        "River Film",
        riverThemes,
        [interview1, interview2],
        25,
        "segments",
        fixedClock,
      ),
    ).toBe(
      [
        R,
        "THEMATIC SEQUENCE: River Film",
        R,
        "Generated: 04/03/2026 05:06:07",
        "",
        D,
        "THEME: WATER",
        D,
        "",
        "  1. [Joe] — Interview_02.mov",
        "     TC: 00:00:59:00 → 00:01:01:00 (2s)",
        '     "The water came"',
        "",
        D,
        "THEME: HOME",
        D,
        "",
        "  2. [Mara] — Interview_01.mov",
        "     TC: 00:00:10:00 → 00:00:12:00 (2s)",
        '     "We built it"',
        "",
        D,
        "THEME: OTHER CLIPS",
        D,
        "",
        "  3. [Mara] — Interview_01.mov",
        "     TC: 00:00:12:12 → 00:00:13:00 (1s)",
        '     "together"',
        "",
        R,
        "END — 3 clips total",
        R,
      ].join("\n"),
    );
  });
});

describe("local date and time", () => {
  it("follows the given locale and time zone", () => {
    const moment = new Date("2026-12-15T13:05:09Z");
    expect(localDateTime(moment, { locale: "de-DE", timeZone: "Europe/Berlin" })).toBe(
      "15.12.2026 14:05:09",
    );
    expect(localDateTime(moment, { locale: "en-GB", timeZone: "UTC" })).toBe("15/12/2026 13:05:09");
  });
});

describe("documents from names and texts that hold line breaks", () => {
  // Read by a line-based reader, the break would make a heading of its own.
  const BREAK = "\r\nSECTION 9:\tFAKE\u2028END";
  const ON_ONE_LINE = " SECTION 9: FAKE END";
  const FIELDS = new Set([
    ...["name", "title", "description", "editorialRationale", "tone", "targetAudience"],
    ...["speakerName", "sourceFileName", "quoteText", "rationale", "text"],
  ]);

  /** A copy in which every non-empty text field above ends in the break. */
  function broken<T>(value: T): T {
    if (Array.isArray(value)) return value.map(broken) as T;
    if (value === null || typeof value !== "object") return value;
    const copy: Record<string, unknown> = {};
    for (const [key, field] of Object.entries(value)) {
      copy[key] =
        FIELDS.has(key) && typeof field === "string" && field !== ""
          ? field + BREAK
          : broken(field);
    }
    return copy as T;
  }

  const project = broken(riverProject);
  const narrative = broken(riverNarrative);
  const themes = broken(riverThemes);
  const transcripts = project.transcripts;

  it.each([
    {
      document: "paper edit",
      plain: () => writePaperEdit(riverProject, riverNarrative, fixedClock),
      text: () => writePaperEdit(project, narrative, fixedClock),
      lines: [
        `PAPER EDIT: River Film${ON_ONE_LINE}`,
        `ABOUT: A flooded valley${ON_ONE_LINE}`,
        `  Mara${ON_ONE_LINE}: 2s (37.5%)`,
        `  • Water${ON_ONE_LINE}`,
        `SECTION 1: OPENING${ON_ONE_LINE}`,
        `  Grab attention.${ON_ONE_LINE}`,
        `  1. [Mara${ON_ONE_LINE}] Interview_01.mov${ON_ONE_LINE} ★`,
        `     "We built it${ON_ONE_LINE}"`,
        `     → Strong open${ON_ONE_LINE}`,
        `  "Years later, the valley is quiet.${ON_ONE_LINE}"`,
      ],
    },
    {
      document: "project summary",
      plain: () => writeProjectSummary(riverProject, riverNarrative, riverThemes, 2, fixedClock),
      // A model key the table lacks is shown as it is.
      text: () =>
        writeProjectSummary(
          project,
          { ...narrative, modelChoice: `llama${BREAK}` },
          themes,
          2,
          fixedClock,
        ),
      lines: [
        `PROJECT SUMMARY: River Film${ON_ONE_LINE}`,
        `Model: llama${ON_ONE_LINE}`,
        `  - Home${ON_ONE_LINE}`,
      ],
    },
    {
      document: "selects log",
      plain: () => writeSelectsLog(riverProject, true, fixedClock),
      text: () => writeSelectsLog(project, true, fixedClock),
      lines: [
        `SELECTS LOG: River Film${ON_ONE_LINE}`,
        `Interview_01.mov${ON_ONE_LINE} (2 starred)`,
        `  2. [Mara${ON_ONE_LINE}]`,
        `     "together${ON_ONE_LINE}"`,
      ],
    },
    {
      document: "thematic paper edit",
      plain: () =>
        writeThematicPaperEdit(
          "River Film",
          riverThemes,
          [interview1, interview2],
          25,
          "segments",
          fixedClock,
        ),
      text: () =>
        writeThematicPaperEdit(
          `River Film${BREAK}`,
          themes,
          transcripts,
          25,
          "segments",
          fixedClock,
        ),
      lines: [
        `THEMATIC SEQUENCE: River Film${ON_ONE_LINE}`,
        `THEME: WATER${ON_ONE_LINE}`,
        `  1. [Joe${ON_ONE_LINE}] — Interview_02.mov${ON_ONE_LINE}`,
        `     "The water came${ON_ONE_LINE}"`,
      ],
    },
  ])("the $document keeps its lines", ({ plain, text, lines }) => {
    const written = text().split("\n");
    const ordinary = plain().split("\n");
    // Line for line the same document, the names aside.
    expect(written).toHaveLength(ordinary.length);
    written.forEach((line, index) => {
      if (!line.includes(ON_ONE_LINE)) expect(line).toBe(ordinary[index]);
    });
    expect(written.join("\n")).not.toMatch(/[\r\t\u2028]/);
    for (const line of lines) expect(written).toContain(line);
  });

  it("keeps the paragraphs of the editorial summary and the narration, with plain line feeds", () => {
    const sections = riverNarrative.sections.map((section) =>
      section.narration
        ? {
            ...section,
            title: `Turn${BREAK}`,
            narration: { ...section.narration, text: "One.\r\n\r\nTwo.\u2028Three.\fFour" },
          }
        : section,
    );
    const withParagraphs: Narrative = {
      ...riverNarrative,
      editorialSummary: "Start with the flood.\r\rThen the village.\u0085\tEnd\u0000 home.",
      sections,
    };
    expect(writeNarrationSuggestions(withParagraphs)).toBe(
      `TURN${ON_ONE_LINE}\n\nOne.\n\nTwo.\nThree. Four`,
    );
    const outline = writePaperEdit(riverProject, withParagraphs, fixedClock);
    expect(outline).toContain(
      `${R}\nEDITORIAL APPROACH\n${R}\n\nStart with the flood.\n\nThen the village.\n End  home.\n\n${R}\n`,
    );
    expect(outline).toContain(`\n  "One.  Two. Three. Four"\n`);
  });
});
