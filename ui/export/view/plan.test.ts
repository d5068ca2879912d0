import { describe, expect, it } from "vitest";
import type { Project } from "../../model/types";
import {
  narrative,
  project,
  soundbite,
  soundbiteVersion,
  transcript,
} from "../../testing/sampleProject";
import { inFolder, saveSteps, type ExportAction, type ExportChoices } from "./actions";
import {
  aiVersionOptionText,
  aiVersions,
  narrativeOptionText,
  selectsCounts,
  settingsSummary,
  themesInUse,
} from "./derived";
import { doneText, everythingPlan, failureSummary } from "./everything";

function selectsProject(): Project {
  const t1 = transcript({
    id: "t1",
    sourceFileName: "Ana.interview.mov",
    soundbiteVersions: [
      soundbiteVersion("t1", {
        soundbites: [
          soundbite("t1", { userSelected: true }),
          soundbite("t1", { aiSelected: true }),
        ],
      }),
      soundbiteVersion("t1", {
        label: "AI (first)",
        isSegmentBased: false,
        createdAt: "2026-02-01T10:00:00.000Z",
        soundbites: [soundbite("t1", { aiSelected: true })],
      }),
      soundbiteVersion("t1", {
        label: "AI (second)",
        isSegmentBased: false,
        createdAt: "2026-03-01T10:00:00.000Z",
        soundbites: [soundbite("t1", { aiSelected: true, userSelected: true }), soundbite("t1")],
      }),
    ],
    activeSoundbiteVersionIndex: 2,
  });
  const t2 = transcript({
    id: "t2",
    sourceFileName: "Ben",
    soundbiteVersions: [soundbiteVersion("t2", { soundbites: [soundbite("t2")] })],
  });
  return project({ name: "River", exportFolder: "/out", transcripts: [t1, t2] });
}

function choices(p: Project, overrides: Partial<ExportChoices> = {}): ExportChoices {
  return {
    project: p,
    narrative: p.narratives[p.currentNarrativeIndex],
    offline: false,
    source: "segments",
    includeAiPicks: false,
    themes: themesInUse(p, (p.themeVersions?.length ?? 0) - 1),
    includeAiPicksThematic: true,
    includeSlates: false,
    gapSeconds: 5,
    starredCount: 0,
    ...overrides,
  };
}

describe("selects counts and versions", () => {
  it.each<["segments" | "ai" | "both", boolean, number, number, number]>([
    ["segments", false, 3, 1, 1],
    ["segments", true, 3, 2, 2],
    ["ai", false, 2, 1, 1],
    ["ai", true, 2, 1, 1],
    ["both", true, 5, 3, 3],
  ])("source %s, model picks %s: %i clips, %i starred", (source, picks, clips, starred, own) => {
    const counts = selectsCounts(selectsProject(), source, picks);
    expect([counts.clips, counts.starred, counts.starredByTranscript.get("t1")]).toEqual([
      clips,
      starred,
      own,
    ]);
    expect(counts.starredByTranscript.get("t2")).toBe(0);
  });

  it("lists model versions by position, newest first, labelled by the first transcript that has them", () => {
    const versions = aiVersions(selectsProject());
    expect(versions.map((v) => [v.index, v.label])).toEqual([
      [2, "AI (second)"],
      [1, "AI (first)"],
    ]);
    expect(aiVersionOptionText(versions[0]!, "en-GB", "UTC")).toBe(
      "AI (second) — 01/03/2026, 10:00:00",
    );
  });

  it("names narrative versions with model, moment and cut feedback", () => {
    const long = narrative({
      modelChoice: "unknown-model",
      createdAt: "2026-03-01T14:05:00.000Z",
      feedback: "Make the opening much shorter please, and end on Ana",
    });
    expect(narrativeOptionText(long, 1, "en-US", "UTC")).toBe(
      'v2 · unknown-model · Mar 1, 2:05 PM · "Make the opening much shorter ..."',
    );
    const plain = narrative({ modelChoice: "", createdAt: "2026-03-01T14:05:00.000Z" });
    expect(narrativeOptionText(plain, 0, "en-US", "UTC")).toBe("v1 · Mar 1, 2:05 PM");
    const exact = narrative({ createdAt: "2026-03-01T14:05:00.000Z", feedback: "x".repeat(30) });
    expect(narrativeOptionText(exact, 0, "en-US", "UTC")).toMatch(/· "x{30}"$/);
  });

  it("summarises the settings, with the offline option", () => {
    const settings = { frameRate: 29.97, resolution: { width: 3840, height: 2160 } };
    const all = { ...settings, multiTrackExport: false };
    expect(settingsSummary(all, false)).toBe("29.97 fps · 3840×2160");
    expect(settingsSummary(all, true)).toBe("29.97 fps · 3840×2160 · Offline");
  });

  it("takes the chosen theme version, else the assignments", () => {
    const theme = (name: string) => ({ name, segments: [] });
    const p = project({
      themeVersions: [
        { id: "a", label: "A", createdAt: "", modelChoice: "sonnet", themes: [theme("one")] },
      ],
      themeAssignments: [theme("assigned")],
    });
    expect(themesInUse(p, 0).map((t) => t.name)).toEqual(["one"]);
    expect(themesInUse(p, 3).map((t) => t.name)).toEqual(["assigned"]);
    expect(themesInUse(project(), -1)).toEqual([]);
  });
});

describe("file names made from names typed elsewhere", () => {
  it.each([
    ["River", "/out/River - Rough Cut.edl"],
    ["AC/DC", "/out/AC-DC - Rough Cut.edl"],
    ["../../etc/cron.d/x", "/out/.-.-etc-cron.d-x - Rough Cut.edl"],
    ["Day 1\nDay 2\r\u0085", "/out/Day 1 Day 2  - Rough Cut.edl"],
    ["Act\u2028Two\u0000", "/out/Act Two  - Rough Cut.edl"],
    ["Take 2...final", "/out/Take 2.final - Rough Cut.edl"],
    ["Café, Ünïcode · ✓", "/out/Café, Ünïcode · ✓ - Rough Cut.edl"],
  ])("a project named %j exports one file directly in the folder", (name, path) => {
    const p = { ...selectsProject(), name, narratives: [narrative()], currentNarrativeIndex: 0 };
    const [edl] = saveSteps(choices(p), { kind: "edl" });
    expect(edl?.defaultPath).toBe(path);
  });

  it("keeps the folder as given and cleans only the name", () => {
    expect(inFolder("/Media/Shoot..2/", "A/B.txt")).toBe("/Media/Shoot..2/A-B.txt");
    expect(inFolder("/out", "slates")).toBe("/out/slates");
  });
});

describe("save dialogs of the export buttons", () => {
  const dialogs = (c: ExportChoices, action: ExportAction) =>
    saveSteps(c, action).map((s) => [s.title ?? null, s.defaultPath, s.filters[0]!.name]);

  it.each<[string, ExportAction, ExportChoices["source"], (string | null)[][]]>([
    [
      "one file, both sources",
      { kind: "perFile", transcriptId: "t1" },
      "both",
      [
        ["Save Segments Timeline", "/out/Ana.interview - Segments.xml", "FCP XML"],
        ["Save AI Selects Timeline", "/out/Ana.interview - AI Selects.xml", "FCP XML"],
      ],
    ],
    [
      "one file, model picks",
      { kind: "perFile", transcriptId: "t2" },
      "ai",
      [["Save Just Cuts", "/out/Ben - AI Selects.xml", "FCP XML"]],
    ],
    [
      "every file, both sources: all segments first",
      { kind: "perFileAll" },
      "both",
      [
        ["Save Ana.interview - Segments", "/out/Ana.interview - Segments.xml", "FCP XML"],
        ["Save Ben - Segments", "/out/Ben - Segments.xml", "FCP XML"],
        ["Save Ana.interview - AI Selects", "/out/Ana.interview - AI Selects.xml", "FCP XML"],
        ["Save Ben - AI Selects", "/out/Ben - AI Selects.xml", "FCP XML"],
      ],
    ],
    [
      "combined, both",
      { kind: "combined" },
      "both",
      [
        ["Save Combined Segments Timeline", "/out/River - Combined Segments.xml", "FCP XML"],
        ["Save Combined AI Selects Timeline", "/out/River - Combined AI Selects.xml", "FCP XML"],
      ],
    ],
    [
      "combined, one source",
      { kind: "combined" },
      "ai",
      [["Save Combined Timeline", "/out/River - Combined AI Selects.xml", "FCP XML"]],
    ],
    [
      "selects log",
      { kind: "selectsLog" },
      "segments",
      [["Save Full Clip Paper Edit", "/out/River - Selects Log.txt", "Text"]],
    ],
    [
      "transcripts",
      { kind: "transcriptsAll" },
      "segments",
      [
        ["Save Ana.interview - Transcript", "/out/Ana.interview - Transcript.txt", "Text"],
        ["Save Ben - Transcript", "/out/Ben - Transcript.txt", "Text"],
      ],
    ],
    [
      "one transcript",
      { kind: "transcript", transcriptId: "t2" },
      "segments",
      [["Save Transcript", "/out/Ben - Transcript.txt", "Text"]],
    ],
    [
      "summary without a title",
      { kind: "summary" },
      "segments",
      [[null, "/out/River - Project Summary.txt", "Text"]],
    ],
  ])("%s", (_name, action, source, expected) => {
    expect(dialogs(choices(selectsProject(), { source }), action)).toEqual(expected);
  });

  it("offers the rough cut's files only with a narrative, narration only with its text", () => {
    const silent = narrative();
    silent.sections = silent.sections.map((s) => ({
      ...s,
      narration: { text: " ", estimatedDurationSeconds: 0 },
    }));
    const p = project({ name: "River", exportFolder: "/out", narratives: [narrative(), silent] });
    const c = choices(p, { narrative: p.narratives[0] });
    expect(dialogs(c, { kind: "roughCut" })).toEqual([
      ["Save Premiere Timeline", "/out/River - Rough Cut.xml", "FCP XML"],
    ]);
    expect(dialogs(c, { kind: "edl" })).toEqual([
      ["Save EDL", "/out/River - Rough Cut.edl", "EDL"],
    ]);
    expect(dialogs(c, { kind: "paperEdit" })).toEqual([
      ["Save Paper Edit", "/out/River - Paper Edit.txt", "Text"],
    ]);
    expect(dialogs(c, { kind: "captionsSrt" })).toEqual([
      ["Save Captions (SRT)", "/out/River - Rough Cut.srt", "SubRip Captions"],
    ]);
    expect(dialogs(c, { kind: "captionsVtt" })).toEqual([
      ["Save Captions (WebVTT)", "/out/River - Rough Cut.vtt", "WebVTT Captions"],
    ]);
    expect(dialogs(c, { kind: "narration" })).toEqual([
      [null, "/out/River - Narration Suggestions.txt", "Text"],
    ]);
    expect(saveSteps({ ...c, narrative: p.narratives[1] }, { kind: "narration" })).toEqual([]);
    expect(saveSteps({ ...c, narrative: undefined }, { kind: "edl" })).toEqual([]);
  });

  it("asks for slates in the export folder's slates folder only when they are included", () => {
    const p: Project = {
      ...selectsProject(),
      themeAssignments: [
        { name: "Home", segments: [{ transcriptId: "t1", startTime: 0, endTime: 9 }] },
      ],
    };
    const [plain] = saveSteps(choices(p), { kind: "thematicXml" });
    expect([plain!.title, plain!.defaultPath, plain!.file.slates]).toEqual([
      "Save Thematic Sequence",
      "/out/River - Thematic Sequence.xml",
      undefined,
    ]);
    const [slated] = saveSteps(choices(p, { includeSlates: true }), { kind: "thematicXml" });
    expect(slated!.file.slates).toEqual({ names: ["Home"], folder: "/out/slates" });
    const xml = slated!.file.build(new Map([["Home", "/out/slates/Home.png"]]));
    expect(xml).toContain("<name>Home Slate</name>");
  });
});

describe("Download Everything plan", () => {
  it("groups every output with its progress text, in order", () => {
    const base = selectsProject();
    const p: Project = {
      ...base,
      narratives: [narrative()],
      currentNarrativeIndex: 0,
      themeAssignments: [{ name: "Home", segments: [] }],
    };
    const plan = everythingPlan(choices(p, { source: "ai", starredCount: 1 }), "/chosen");
    expect(plan.map((g) => [g.progress, g.files.map((f) => f.fileName)])).toEqual([
      ["Exporting AI Cut timeline...", ["River - Rough Cut.xml"]],
      ["Exporting EDL...", ["River - Rough Cut.edl"]],
      ["Exporting paper edit...", ["River - Paper Edit.txt"]],
      ["Exporting narration suggestions...", ["River - Narration Suggestions.txt"]],
      ["Exporting project summary...", ["River - Project Summary.txt"]],
      [
        "Exporting per-file segments timelines...",
        ["Ana.interview - Segments.xml", "Ben - Segments.xml"],
      ],
      [
        "Exporting per-file ai selects timelines...",
        ["Ana.interview - AI Selects.xml", "Ben - AI Selects.xml"],
      ],
      ["Exporting combined ai selects timeline...", ["River - Combined AI Selects.xml"]],
      ["Exporting selects log...", ["River - Selects Log.txt"]],
      [
        "Exporting thematic sequence...",
        ["River - Thematic Sequence.xml", "River - Thematic Paper Edit.txt"],
      ],
      ["Exporting transcripts...", ["Ana.interview - Transcript.txt", "Ben - Transcript.txt"]],
      ["Exporting captions...", ["River - Rough Cut.srt", "River - Rough Cut.vtt"]],
    ]);
  });

  it("leaves out what the project lacks", () => {
    const p = project({ name: "Solo", transcripts: [transcript({ sourceFileName: "x.mov" })] });
    expect(everythingPlan(choices(p), "/f").map((g) => g.progress)).toEqual([
      "Exporting transcripts...",
    ]);
    const withSlates = everythingPlan(
      choices(p, { themes: [{ name: "A", segments: [] }], includeSlates: true }),
      "/f",
    );
    expect(withSlates[0]!.files[0]!.slates).toEqual({ names: ["A"], folder: "/f/slates" });
  });

  it("words the outcome", () => {
    expect(doneText(12, 0)).toBe("Done — 12 files exported");
    expect(doneText(9, 3)).toBe("Done — 9 exported, 3 failed");
    expect(failureSummary(9, [{ path: "/a/b/c.xml", message: "Disk full" }])).toEqual({
      title: "Exported 9, 1 failed",
      intro: "The following files could not be written:",
      lines: ["c.xml: Disk full"],
      hint: "Full paths and stack traces are in the developer console.",
    });
  });
});
