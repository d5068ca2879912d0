import { afterEach, describe, expect, it, vi } from "vitest";
import type { Project } from "../../model/types";
import {
  narrative,
  project,
  soundbite,
  soundbiteVersion,
  transcript,
} from "../../testing/sampleProject";
import { saveSteps, type ExportChoices } from "../view/actions";
import { everythingPlan } from "../view/everything";
import { NO_FOLDER_TEXT, downloadEverything } from "./downloadEverything";
import {
  findMissingMedia,
  runSaveSteps,
  writeExportFile,
  type ExportAlert,
  type ExportCore,
} from "./exportFiles";
import type { SlateCanvas } from "./slates";

const DENIED =
  "Tessaro can only reach files you have opened or saved from inside it. Use Open or Save to choose this file and it will work.";

/** A core of in-memory folders: writes into `writable` folders succeed, others are refused. */
function fakeCore(setup: {
  writable?: string[];
  existing?: string[];
  failing?: Record<string, string>;
  saves?: (string | null)[];
  folders?: (string | string[] | null)[];
}) {
  const files = new Map<string, string>();
  const writable = new Set(setup.writable ?? []);
  const dialogs: unknown[] = [];
  const folderOf = (path: string) => path.slice(0, path.lastIndexOf("/"));
  const write = async (path: string, contents: string) => {
    const failure = setup.failing?.[path];
    if (failure) throw new Error(failure);
    if (!writable.has(folderOf(path)) && !writable.has(folderOf(folderOf(path)))) throw DENIED;
    files.set(path, contents);
  };
  const core: ExportCore = {
    writeText: write,
    writeBinary: write,
    exists: async (path) => {
      if (path === "/broken") throw new Error("no answer");
      return (setup.existing ?? []).includes(path) || writable.has(path);
    },
    pickSave: async (opts) => {
      dialogs.push({ save: opts });
      return setup.saves?.shift() ?? null;
    },
    pickFolder: async (opts) => {
      dialogs.push({ folder: opts });
      const answer = setup.folders?.shift() ?? null;
      for (const path of [answer].flat()) if (path) writable.add(path);
      return answer;
    },
    createCanvas: () => fakeCanvas,
  };
  return { core, files, dialogs };
}

const fakeCanvas: SlateCanvas = {
  getContext: () => ({
    fillStyle: "",
    font: "",
    textAlign: "center",
    textBaseline: "middle",
    fillRect: () => {},
    fillText: () => {},
    measureText: (text: string) => ({ width: text.length * 10 }),
    getImageData: (_x: number, _y: number, width: number, height: number) => ({
      data: new Uint8ClampedArray(width * height * 4),
    }),
  }),
};

function fullProject(exportFolder: string): Project {
  const sb = (id: string) =>
    soundbiteVersion(id, { soundbites: [soundbite(id, { userSelected: true })] });
  return project({
    name: "River",
    exportFolder,
    transcripts: [
      transcript({ id: "t1", sourceFileName: "a.mov", soundbiteVersions: [sb("t1")] }),
      transcript({ id: "t2", sourceFileName: "b.mov", soundbiteVersions: [sb("t2")] }),
    ],
    narratives: [narrative()],
    currentNarrativeIndex: 0,
  });
}

function choices(p: Project, overrides: Partial<ExportChoices> = {}): ExportChoices {
  return {
    project: p,
    narrative: p.narratives[p.currentNarrativeIndex],
    offline: false,
    source: "segments",
    includeAiPicks: false,
    themes: [],
    includeAiPicksThematic: true,
    includeSlates: false,
    gapSeconds: 5,
    starredCount: 2,
    ...overrides,
  };
}

afterEach(() => vi.restoreAllMocks());

describe("writeExportFile", () => {
  it("shows a failure as the alert, or collects it into the list, logging it either way", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const { core } = fakeCore({ writable: ["/ok"], failing: { "/ok/x.txt": "Disk full" } });
    const alerts: ExportAlert[] = [];
    expect(await writeExportFile(core, "/ok/y.txt", "text", undefined, (a) => alerts.push(a))).toBe(
      true,
    );
    expect(await writeExportFile(core, "/ok/x.txt", "t", undefined, (a) => alerts.push(a))).toBe(
      false,
    );
    expect(alerts).toEqual([{ kind: "write", path: "/ok/x.txt", message: "Disk full" }]);
    const failures: { path: string; message: string }[] = [];
    await writeExportFile(core, "/no/z.txt", "t", failures, (a) => alerts.push(a));
    expect(failures).toEqual([{ path: "/no/z.txt", message: DENIED }]);
    expect(alerts).toHaveLength(1);
    expect(log).toHaveBeenCalledWith("[export]", "/no/z.txt", DENIED);
  });
});

describe("findMissingMedia", () => {
  it("lists the media not on disk; an unanswered question counts as present; offline checks nothing", async () => {
    const { core } = fakeCore({ existing: ["/m/here.mov"] });
    const exists = vi.spyOn(core, "exists");
    const transcripts = ["/m/here.mov", "/m/gone.mov", "", "/broken", "/m/gone.mov"].map(
      (mediaFilePath) => transcript({ mediaFilePath }),
    );
    expect(await findMissingMedia(core, transcripts, false)).toEqual(["/m/gone.mov"]);
    exists.mockClear();
    expect(await findMissingMedia(core, transcripts, true)).toEqual([]);
    expect(exists).not.toHaveBeenCalled();
  });
});

describe("a button's series of save dialogs", () => {
  it("stops at the cancelled dialog in the middle of Export All", async () => {
    const p = fullProject("/out");
    p.transcripts.push(transcript({ id: "t3", sourceFileName: "c.mov" }));
    const { core, files, dialogs } = fakeCore({
      writable: ["/out"],
      saves: ["/out/first.txt", null, "/out/never.txt"],
    });
    const exported: string[] = [];
    const outcome = await runSaveSteps(saveSteps(choices(p), { kind: "transcriptsAll" }), {
      core,
      resolution: p.settings.resolution,
      onAlert: () => {},
      onExported: (path) => exported.push(path),
    });
    expect(outcome).toBe("cancelled");
    expect(dialogs).toHaveLength(2);
    expect([...files.keys()]).toEqual(["/out/first.txt"]);
    expect(exported).toEqual(["/out/first.txt"]);
  });

  it("does not list a file whose write failed", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const p = fullProject("/out");
    const { core } = fakeCore({ writable: [], saves: ["/elsewhere/x.edl"] });
    const alerts: ExportAlert[] = [];
    const exported: string[] = [];
    const outcome = await runSaveSteps(saveSteps(choices(p), { kind: "edl" }), {
      core,
      resolution: p.settings.resolution,
      onAlert: (a) => alerts.push(a),
      onExported: (path) => exported.push(path),
    });
    expect(outcome).toBe("failed");
    expect(alerts).toEqual([{ kind: "write", path: "/elsewhere/x.edl", message: DENIED }]);
    expect(exported).toEqual([]);
  });
});

describe("Download Everything", () => {
  const run = (c: ExportChoices, core: ExportCore) => {
    const progress: string[] = [];
    const alerts: ExportAlert[] = [];
    const folders: string[] = [];
    const exported: string[] = [];
    const outcome = downloadEverything(c, {
      core,
      resolution: c.project.settings.resolution,
      setProgress: (text) => progress.push(text),
      updateExportFolder: (path) => folders.push(path),
      onExported: (path) => exported.push(path),
      onAlert: (alert) => alerts.push(alert),
      pause: async () => {},
    });
    return outcome.then((result) => ({ result, progress, alerts, folders, exported }));
  };

  it("writes everything, collects the failures and reports them together", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { core, files } = fakeCore({
      writable: ["/out"],
      failing: { "/out/River - Rough Cut.edl": "Disk full", "/out/a - Transcript.txt": "Busy" },
    });
    const { result, progress, alerts, exported } = await run(choices(fullProject("/out")), core);
    // Rough cut 5 files, per-file 4, combined 1, selects log 1, transcripts 2, captions 2.
    expect(result).toMatchObject({ status: "done", written: 13 });
    expect(files.size).toBe(13);
    expect(exported).toHaveLength(13);
    expect(progress.at(-1)).toBe("Done — 13 exported, 2 failed");
    expect(progress).toContain("Exporting transcripts...");
    expect(alerts).toEqual([
      {
        kind: "summary",
        written: 13,
        failures: [
          { path: "/out/River - Rough Cut.edl", message: "Disk full" },
          { path: "/out/a - Transcript.txt", message: "Busy" },
        ],
      },
    ]);
  });

  it("gives the page turns inside a long file and writes what the writers make at once", async () => {
    const { core, files } = fakeCore({ writable: ["/out"] });
    const turns: string[] = [];
    const writeText = core.writeText;
    core.writeText = (path, contents) => {
      turns.push(path);
      return writeText(path, contents);
    };
    const c = choices(fullProject("/out"));
    // Every reading of the clock is 6 ms after the last: a slice ends after two steps.
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (clock += 6));
    const result = await downloadEverything(c, {
      core,
      resolution: c.project.settings.resolution,
      setProgress: () => {},
      updateExportFolder: () => {},
      onExported: () => {},
      onAlert: () => {},
      pause: async () => {
        turns.push("turn");
      },
    });
    vi.mocked(performance.now).mockRestore();
    expect(result).toMatchObject({ status: "done", failures: [] });
    const turnsBefore = (path: string) => {
      const at = turns.indexOf(path);
      let n = 0;
      while (turns[at - 1 - n] === "turn") n++;
      return n;
    };
    // One turn before each file; more inside the writers that work in steps.
    expect(turnsBefore("/out/River - Rough Cut.edl")).toBe(1);
    expect(turnsBefore("/out/River - Combined Segments.xml")).toBeGreaterThan(1);
    const expected = everythingPlan(c, "/out").flatMap((group) =>
      group.files.map((file) => [`/out/${file.fileName}`, file.build()]),
    );
    expect([...files]).toEqual(expected);
  });

  it("asks for a folder when the export folder is gone, and remembers it", async () => {
    const { core, files, dialogs } = fakeCore({ folders: ["/picked"] });
    const { result, folders, progress } = await run(choices(fullProject("/gone")), core);
    expect(dialogs).toEqual([
      { folder: { directory: true, title: "Choose export folder", defaultPath: "/gone" } },
    ]);
    expect(folders).toEqual(["/picked"]);
    expect(result).toMatchObject({ status: "done", written: 15 });
    expect([...files.keys()].every((path) => path.startsWith("/picked/"))).toBe(true);
    expect(progress.at(-1)).toBe("Done — 15 files exported");
  });

  it("asks once when the export folder refuses new files, then writes everything there", async () => {
    const { core, files, dialogs } = fakeCore({ existing: ["/listed"], folders: ["/granted"] });
    const { result, folders } = await run(choices(fullProject("/listed")), core);
    expect(dialogs).toHaveLength(1);
    expect(folders).toEqual(["/granted"]);
    expect(result).toMatchObject({ status: "done", written: 15, failures: [] });
    expect(files.has("/granted/River - Rough Cut.xml")).toBe(true);
  });

  it("ends with nothing written when that question is cancelled, and says so", async () => {
    const { core, files } = fakeCore({ existing: ["/listed"], folders: [null] });
    const { result, folders, progress } = await run(choices(fullProject("/listed")), core);
    expect(result).toEqual({ status: "cancelled" });
    expect(files.size).toBe(0);
    expect(folders).toEqual([]);
    expect(progress.at(-1)).toBe(NO_FOLDER_TEXT);
  });

  it("stops at a cancelled folder choice, or one that is not a single folder", async () => {
    for (const answer of [null, ["/a", "/b"]]) {
      const { core, files } = fakeCore({ folders: [answer] });
      const { result, folders } = await run(choices(fullProject("")), core);
      expect(result).toEqual({ status: "cancelled" });
      expect([files.size, folders]).toEqual([0, []]);
    }
  });

  it("ends the run at a failed slate with the error, reporting the write failures before it", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const p = fullProject("/out");
    const { core, files } = fakeCore({
      writable: ["/out"],
      failing: { "/out/River - Paper Edit.txt": "Disk full", "/out/slates/Home.png": "No space" },
    });
    const c = choices(p, { themes: [{ name: "Home", segments: [] }], includeSlates: true });
    const { result, progress, alerts } = await run(c, core);
    expect(result).toMatchObject({ status: "error", message: "No space", written: 10 });
    expect(progress.at(-1)).toBe("Error: No space");
    expect(alerts).toEqual([
      {
        kind: "summary",
        written: 10,
        failures: [{ path: "/out/River - Paper Edit.txt", message: "Disk full" }],
      },
    ]);
    expect(files.has("/out/River - Thematic Sequence.xml")).toBe(false);
    expect(files.has("/out/a - Transcript.txt")).toBe(false);
  });
});
