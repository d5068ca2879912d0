import { beforeEach, describe, expect, it } from "vitest";
import type { StoreApi } from "zustand/vanilla";
import type { Project, ThemeVersion } from "../model/types";
import {
  narrative,
  project,
  soundbite,
  soundbiteVersion,
  transcript,
} from "../testing/sampleProject";
import { createAppStore, initialState, type AppStore } from "./appStore";
import { noAiDeps } from "../testing/fakeModel";
import { serializeProject } from "../project/format";
import { parseProject } from "../project/reading";
import { EMPTY_CORRECTION } from "../transcription/wordAlignment";

const T0 = "2026-01-01T00:00:00.000Z";
const LATER = "2026-07-07T07:07:07.007Z";

let store: StoreApi<AppStore>;
let deleted: string[];
let clock: string;

const s = () => store.getState();
const current = () => s().currentProject() as Project;

beforeEach(() => {
  deleted = [];
  clock = LATER;
  store = createAppStore({
    deleteProjectFile: async (path) => {
      deleted.push(path);
    },
    now: () => clock,
    ...noAiDeps,
  });
});

function open(p: Project): Project {
  s().setProjects([...s().projects, p]);
  s().setCurrentProject(p.id);
  return p;
}

describe("initial state", () => {
  it("starts on home with nothing loaded and nothing busy", () => {
    expect(initialState()).toMatchObject({
      currentView: "home",
      previousView: null,
      projects: [],
      currentProjectId: null,
      isDirty: false,
      statusMessage: "",
      saveError: null,
      availableUpdate: null,
      updateCheckFailure: null,
    });
    expect(s().apiKeyStatus).toEqual({
      anthropic: false,
      assemblyai: false,
      google: false,
      openai: false,
    });
  });
});

describe("navigation", () => {
  it("remembers where settings was entered from, also across a second press", () => {
    s().setView("narrative");
    s().setView("settings");
    s().setView("settings");
    expect(s().previousView).toBe("narrative");
    s().setView(s().previousView ?? "home");
    expect(s().currentView).toBe("narrative");
  });

  it("returns to home after leaving settings through home and entering again", () => {
    s().setView("settings");
    expect(s().previousView).toBe("home");
    s().setView("home");
    expect(s().previousView).toBe("home");
    s().setView("settings");
    expect(s().previousView).toBe("home");
  });
});

describe("status actions", () => {
  it("merges key status and sets the flags and texts", () => {
    s().setApiKeyStatus({ openai: true });
    s().setApiKeyStatus({ assemblyai: true });
    expect(s().apiKeyStatus).toEqual({
      anthropic: false,
      assemblyai: true,
      google: false,
      openai: true,
    });
    s().setIsGenerating(true);
    s().setIsAnalyzing(true);
    s().setIsTranscribing(true);
    s().setTranscriptionProgress("2 of 5");
    s().setStatusMessage("Generating…");
    s().setSaveError("disk full");
    expect(s()).toMatchObject({
      isGenerating: true,
      isAnalyzing: true,
      isTranscribing: true,
      transcriptionProgress: "2 of 5",
      statusMessage: "Generating…",
      saveError: "disk full",
    });
  });

  it("sets and clears the update state", () => {
    const manifest = { version: "1.2.0", sha256: "a".repeat(64), url: "https://x/y.dmg" };
    s().setAvailableUpdate(manifest);
    s().setUpdateProgress({ downloaded: 1, total: 2 });
    s().setUpdateError("boom");
    s().setUpdateCheckFailure("offline");
    s().clearUpdate();
    expect(s()).toMatchObject({
      availableUpdate: manifest,
      updateProgress: null,
      updateError: null,
      updateCheckFailure: "offline",
    });
  });

  it("replaces, updates and clears the batch queue", () => {
    const entry = (id: string) => ({ id, filePath: `/m/${id}.mov`, fileName: `${id}.mov` });
    s().setBatchQueue([
      { ...entry("a"), status: "waiting" },
      { ...entry("b"), status: "waiting" },
    ]);
    s().updateBatchEntry("a", { status: "done" });
    expect(s().batchQueue).toEqual([
      { ...entry("a"), status: "done" },
      { ...entry("b"), status: "waiting" },
    ]);
    s().clearBatchQueue();
    expect(s().batchQueue).toEqual([]);
  });
});

describe("project list", () => {
  it("creates a project with the defaults, makes it current and empties the queue", () => {
    s().setBatchQueue([{ id: "q", filePath: "/m/q.mov", fileName: "q.mov", status: "waiting" }]);
    const p = s().createProject("River", "selects", "/f/River.tessaro", "/f");
    expect(Object.keys(p)).toEqual([
      "id",
      "name",
      "filePath",
      "exportFolder",
      "projectMode",
      "createdAt",
      "updatedAt",
      "settings",
      "context",
      "transcripts",
      "narratives",
      "currentNarrativeIndex",
    ]);
    expect(p).toMatchObject({
      name: "River",
      projectMode: "selects",
      createdAt: LATER,
      updatedAt: LATER,
      settings: {
        frameRate: 23.976,
        resolution: { width: 1920, height: 1080 },
        multiTrackExport: true,
      },
      currentNarrativeIndex: -1,
    });
    expect(s().currentProjectId).toBe(p.id);
    expect(s().batchQueue).toEqual([]);
    expect(s().isDirty).toBe(false);
  });

  it("empties the queue only when the current project changes", () => {
    const a = open(project({ id: "a" }));
    s().setBatchQueue([{ id: "q", filePath: "/m/q.mov", fileName: "q.mov", status: "waiting" }]);
    s().setCurrentProject(a.id);
    expect(s().batchQueue).toHaveLength(1);
    s().setProjects([...s().projects, project({ id: "b" })]);
    s().setCurrentProject("b");
    expect(s().batchQueue).toEqual([]);
    expect(s().isDirty).toBe(false);
  });

  it("deletes projects and their files, clearing the current one", async () => {
    s().setProjects([
      project({ id: "a", filePath: "/a.tessaro" }),
      project({ id: "b", filePath: "/b.tessaro" }),
      project({ id: "c", filePath: "/c.tessaro" }),
    ]);
    s().setCurrentProject("b");
    s().deleteProject("a");
    expect(s().currentProjectId).toBe("b");
    s().deleteProjects(["b", "c"]);
    expect(s().projects).toEqual([]);
    expect(s().currentProjectId).toBeNull();
    expect(deleted).toEqual(["/a.tessaro", "/b.tessaro", "/c.tessaro"]);
  });

  it("ignores a failing file deletion", async () => {
    const failing = createAppStore({
      deleteProjectFile: () => Promise.reject(new Error("gone")),
      now: () => T0,
      ...noAiDeps,
    });
    failing.getState().setProjects([project({ id: "a" })]);
    failing.getState().deleteProject("a");
    await Promise.resolve();
    expect(failing.getState().projects).toEqual([]);
  });
});

describe("content actions", () => {
  it("do nothing without a current project", () => {
    s().setProjects([project({ id: "a" })]);
    s().updateProjectMode("selects");
    s().addTranscript(transcript());
    expect(s().isDirty).toBe(false);
    expect(s().projects[0]!.projectMode).toBe("both");
  });

  it.each<[string, (st: AppStore) => void, (p: Project) => unknown, unknown]>([
    ["updateProjectMode", (st) => st.updateProjectMode("selects"), (p) => p.projectMode, "selects"],
    [
      "updateProjectContext",
      (st) =>
        st.updateProjectContext({
          description: "d",
          tone: "t",
          targetAudience: "a",
          requiredBeats: "b",
          speakerProminence: "s",
        }),
      (p) => p.context.tone,
      "t",
    ],
    [
      "updateLastNarrativeConfig",
      (st) =>
        st.updateLastNarrativeConfig({
          targetLengthSeconds: 300,
          modelChoice: "gpt",
          enableNarration: true,
        }),
      (p) => p.lastNarrativeConfig?.targetLengthSeconds,
      300,
    ],
    [
      "setStoryOutline",
      (st) => st.setStoryOutline({ arc: "x" }),
      (p) => p.lastStoryOutline,
      { arc: "x" },
    ],
    ["updateExportFolder", (st) => st.updateExportFolder("/out"), (p) => p.exportFolder, "/out"],
  ])("%s sets the field, marks dirty and touches updatedAt", (_name, act, read, value) => {
    const before = open(project({ updatedAt: T0 }));
    act(s());
    expect(read(current())).toEqual(value);
    expect(current().updatedAt).toBe(LATER);
    expect(s().isDirty).toBe(true);
    expect(before.updatedAt).toBe(T0);
  });

  it("merges settings, a given resolution replacing the whole resolution", () => {
    open(
      project({
        settings: { frameRate: 25, resolution: { width: 1, height: 2 }, multiTrackExport: true },
      }),
    );
    s().updateProjectSettings({ frameRate: 29.97 });
    s().updateProjectSettings({ resolution: { width: 3840, height: 2160 } });
    expect(current().settings).toEqual({
      frameRate: 29.97,
      resolution: { width: 3840, height: 2160 },
      multiTrackExport: true,
    });
  });

  it("adds theme versions and keeps the assignments to the active one", () => {
    open(project());
    const v = (name: string): ThemeVersion => ({
      id: name,
      label: name,
      createdAt: T0,
      modelChoice: "sonnet",
      themes: [{ name, segments: [] }],
    });
    s().addThemeVersion(v("one"));
    s().addThemeVersion(v("two"));
    expect(current().themeVersions).toHaveLength(2);
    expect(current().activeThemeVersionIndex).toBe(1);
    expect(current().themeAssignments).toEqual([{ name: "two", segments: [] }]);
  });

  it("adds and removes transcripts", () => {
    open(project());
    s().addTranscript(transcript({ id: "t1" }));
    s().addTranscript(transcript({ id: "t2" }));
    s().removeTranscript("t1");
    expect(current().transcripts.map((t) => t.id)).toEqual(["t2"]);
  });

  it("adds soundbite versions, also to a transcript whose file had none, and picks the active one", () => {
    const bare = transcript({ id: "t" });
    delete (bare as Partial<typeof bare>).soundbiteVersions;
    open(project({ transcripts: [bare] }));
    s().addSoundbiteVersion("t", soundbiteVersion("t"));
    s().addSoundbiteVersion("t", soundbiteVersion("t", { isSegmentBased: false }));
    expect(current().transcripts[0]!.activeSoundbiteVersionIndex).toBe(1);
    s().setActiveSoundbiteVersion("t", 0);
    expect(current().transcripts[0]!.activeSoundbiteVersionIndex).toBe(0);
  });

  it("toggles a model pick to the editor's pick, then to neither", () => {
    const pick = soundbite("t", { id: "b", aiSelected: true });
    const segments = soundbiteVersion("t", { soundbites: [soundbite("t", { id: "s" })] });
    const model = soundbiteVersion("t", { isSegmentBased: false, soundbites: [pick] });
    open(
      project({
        transcripts: [
          transcript({
            id: "t",
            soundbiteVersions: [segments, model],
            activeSoundbiteVersionIndex: 1,
          }),
        ],
      }),
    );
    const bite = () => current().transcripts[0]!.soundbiteVersions[1]!.soundbites[0]!;
    s().toggleSoundbiteSelection("t", "b", "active");
    expect([bite().aiSelected, bite().userSelected]).toEqual([true, true]);
    s().toggleSoundbiteSelection("t", "b", "active");
    expect([bite().aiSelected, bite().userSelected]).toEqual([false, false]);
    const modelVersion = current().transcripts[0]!.soundbiteVersions[1];
    s().toggleSoundbiteSelection("t", "s", "segment");
    expect(current().transcripts[0]!.soundbiteVersions[0]!.soundbites[0]!.userSelected).toBe(true);
    // The untouched version keeps its identity, so its saved text can be reused.
    expect(current().transcripts[0]!.soundbiteVersions[1]).toBe(modelVersion);
  });

  it("toggles nothing when the version or soundbite does not exist", () => {
    open(project({ transcripts: [transcript({ id: "t" })] }));
    s().toggleSoundbiteSelection("t", "b", "active");
    s().toggleSoundbiteSelection("t", "b", "segment");
    s().toggleSoundbiteSelection("missing", "b", "active");
    expect(s().isDirty).toBe(false);
  });

  it("clears every star of every version of every transcript", () => {
    const starred = soundbiteVersion("t", {
      soundbites: [
        soundbite("t", { aiSelected: true }),
        soundbite("t", { userSelected: true, aiSelected: true }),
      ],
    });
    const plain = transcript({
      id: "u",
      soundbiteVersions: [soundbiteVersion("u", { soundbites: [soundbite("u")] })],
    });
    open(project({ transcripts: [transcript({ id: "t", soundbiteVersions: [starred] }), plain] }));
    s().clearAllStars();
    const all = current().transcripts.flatMap((t) =>
      t.soundbiteVersions.flatMap((v) => v.soundbites),
    );
    expect(all.every((b) => !b.aiSelected && !b.userSelected)).toBe(true);
    expect(current().transcripts[1]).toBe(plain);
    expect(s().isDirty).toBe(true);
  });

  it("adds narratives as current; choosing one marks dirty without touching updatedAt", () => {
    open(project({ updatedAt: T0 }));
    s().addNarrative(narrative());
    s().addNarrative(narrative());
    expect(current().currentNarrativeIndex).toBe(1);
    const stamped = current().updatedAt;
    s().clearDirty();
    clock = "2027-01-01T00:00:00.000Z";
    s().setCurrentNarrative(0);
    expect(current().currentNarrativeIndex).toBe(0);
    expect(current().updatedAt).toBe(stamped);
    expect(s().isDirty).toBe(true);
  });

  it("replaces the current narrative", () => {
    open(
      project({
        narratives: [narrative({ id: "a" }), narrative({ id: "b" })],
        currentNarrativeIndex: 0,
      }),
    );
    s().updateNarrative(narrative({ id: "a2" }));
    expect(current().narratives.map((n) => n.id)).toEqual(["a2", "b"]);
  });

  it("reorders sections, and clips with the section's duration summed again", () => {
    open(project({ narratives: [narrative()], currentNarrativeIndex: 0 }));
    s().reorderSections(0, 1);
    expect(current().narratives[0]!.sections.map((x) => x.id)).toEqual(["sec-2", "sec-1"]);
    const total = current().narratives[0]!.totalDurationSeconds;
    const section = current().narratives[0]!.sections[1]!;
    const ids = section.clips.map((c) => c.id);
    s().reorderClipsInSection("sec-1", 2, 0);
    const after = current().narratives[0]!.sections[1]!;
    expect(after.clips.map((c) => c.id)).toEqual([ids[2], ids[0], ids[1]]);
    expect(after.durationSeconds).toBe(17);
    expect(current().narratives[0]!.totalDurationSeconds).toBe(total);
  });

  it("reorders nothing without a current narrative or with indexes out of range", () => {
    open(project({ narratives: [narrative()], currentNarrativeIndex: -1 }));
    s().reorderSections(0, 1);
    s().reorderClipsInSection("sec-1", 0, 1);
    expect(s().isDirty).toBe(false);
    s().setCurrentNarrative(0);
    s().clearDirty();
    s().reorderSections(0, 5);
    s().reorderClipsInSection("nope", 0, 1);
    expect(s().isDirty).toBe(false);
  });

  it("keeps unknown keys of the records it replaces", () => {
    const t = { ...transcript({ id: "t" }), colour: "red" };
    open({ ...project({ transcripts: [t] }), futureKey: 1 } as Project);
    s().addSoundbiteVersion("t", soundbiteVersion("t"));
    expect((current() as unknown as Record<string, unknown>).futureKey).toBe(1);
    expect((current().transcripts[0] as unknown as Record<string, unknown>).colour).toBe("red");
  });
});

describe("correctSegmentText", () => {
  const word = (w: string, startTime: number, endTime: number) => ({
    word: w,
    startTime,
    endTime,
    confidence: 0.8,
    speakerId: "spk-1",
  });
  const first = [word("We", 1, 1.3), word("baked", 1.3, 1.8), word("bread.", 1.8, 2.4)];
  const second = [word("At", 3, 3.2), word("the", 3.2, 3.4), word("bakry.", 3.4, 4)];
  const interview = transcript({
    id: "t",
    segments: [
      {
        id: "g1",
        speakerId: "spk-1",
        text: "We baked bread.",
        startTime: 1,
        endTime: 2.5,
        words: first,
      },
      {
        id: "g2",
        speakerId: "spk-1",
        text: "At the bakry.",
        startTime: 3,
        endTime: 4,
        words: second,
      },
    ],
    words: [...first, ...second],
  });
  const path = "/home/u/Films/Bakery.tessaro";
  // A file as an older version wrote it: no segment says whether it was corrected.
  const fileText = JSON.stringify(
    project({ filePath: path, updatedAt: T0, transcripts: [interview] }),
    null,
    2,
  );
  const load = () => {
    clock = T0;
    return open(parseProject(fileText, path));
  };
  const segmentOf = (id: string) => current().transcripts[0]!.segments.find((g) => g.id === id)!;

  it("corrects the segment and the transcript's words, saving like any change", () => {
    const before = load();
    clock = LATER;
    expect(s().correctSegmentText("t", "g2", "At the bakery.")).toBeNull();
    const t = current().transcripts[0]!;
    expect(t.segments[0]).toBe(before.transcripts[0]!.segments[0]);
    expect(t.segments[1]).toEqual({
      id: "g2",
      speakerId: "spk-1",
      text: "At the bakery.",
      startTime: 3,
      endTime: 4,
      words: [...second.slice(0, 2), { ...word("bakery.", 3.4, 4), confidence: 1 }],
      corrected: true,
    });
    expect(t.words.map((w) => w.word)).toEqual(["We", "baked", "bread.", "At", "the", "bakery."]);
    expect(current().updatedAt).toBe(LATER);
    expect(s().isDirty).toBe(true);
  });

  it.each([
    ["a correction that leaves no words", "t", "g2", "  \n ", EMPTY_CORRECTION],
    ["the text the segment has", "t", "g2", "At the bakry.", null],
    ["an unknown segment", "t", "g9", "Words.", null],
    ["an unknown transcript", "x", "g2", "Words.", null],
  ])("changes nothing for %s", (_name, transcriptId, segmentId, text, answer) => {
    const before = load();
    expect(s().correctSegmentText(transcriptId, segmentId, text)).toBe(answer);
    expect(current()).toBe(before);
    expect(s().isDirty).toBe(false);
  });

  it("is taken back by restoring the segment, down to the file's text", () => {
    const loaded = load();
    expect(serializeProject(loaded)).toBe(fileText);
    const original = segmentOf("g1");
    s().correctSegmentText("t", "g1", "We baked sourdough bread.");
    expect(segmentOf("g1").words.map((w) => [w.word, w.startTime, w.endTime])).toEqual([
      ["We", 1, 1.3],
      ["baked", 1.3, 1.8],
      ["sourdough", 1.8, 1.8],
      ["bread.", 1.8, 2.4],
    ]);
    expect(serializeProject(current())).toContain('"corrected": true');
    s().restoreSegment("t", original);
    expect(segmentOf("g1")).toBe(original);
    expect(current().transcripts[0]!.words).toEqual(interview.words);
    expect(serializeProject(current())).toBe(fileText);
  });
});

describe("query", () => {
  it("answers the current project or none", () => {
    expect(s().currentProject()).toBeUndefined();
    const p = open(project());
    expect(s().currentProject()).toBe(p);
  });
});

describe("speakers", () => {
  function two(): Project {
    return project({
      transcripts: [
        transcript({
          id: "t",
          speakers: [
            { id: "spk-1", label: "A", name: "Ana", role: "subject" },
            { id: "spk-2", label: "B", name: "B", role: "subject" },
          ],
          soundbiteVersions: [soundbiteVersion("t")],
        }),
      ],
    });
  }
  const speakers = () => current().transcripts[0]!.speakers;

  it("refuses an empty name with its message, keeps the old one and saves nothing", () => {
    open(two());
    expect(s().renameSpeaker("t", "spk-1", " \n ")).toEqual({
      ok: false,
      message: "A speaker needs a name. The previous name was kept.",
    });
    expect(speakers()[0]!.name).toBe("Ana");
    expect(s().isDirty).toBe(false);
  });

  it("stores a cleaned name, marks the project changed and renames its soundbites", () => {
    open(two());
    expect(s().renameSpeaker("t", "spk-1", "Rosa\nLind")).toEqual({ ok: true, name: "Rosa Lind" });
    expect(s().isDirty).toBe(true);
    expect(current().updatedAt).toBe(LATER);
    expect(speakers()[0]!.name).toBe("Rosa Lind");
    const bites = current().transcripts[0]!.soundbiteVersions[0]!.soundbites;
    expect(bites.map((b) => b.speakerName)).toEqual(["Rosa Lind", "Rosa Lind"]);
  });

  it.each<[string, (st: AppStore) => void, Partial<Record<string, unknown>>[]]>([
    ["role", (st) => st.setSpeakerRole("t", "spk-2", "interviewer"), [{}, { role: "interviewer" }]],
    ["leave out", (st) => st.setSpeakerExcluded("t", "spk-2", true), [{}, { excluded: true }]],
    ["merge", (st) => st.mergeSpeakers("t", "spk-2", "spk-1"), [{ id: "spk-1" }]],
  ])("%s: changes the speakers and marks the project changed", (_, act, expected) => {
    open(two());
    act(s());
    expect(s().isDirty).toBe(true);
    expect(speakers()).toHaveLength(expected.length);
    expected.forEach((fields, i) => expect(speakers()[i]).toMatchObject(fields));
  });

  it("reassigns a segment", () => {
    open(two());
    const segment = current().transcripts[0]!.segments[0]!;
    s().setSegmentSpeaker("t", segment.id, "spk-2");
    expect(current().transcripts[0]!.segments[0]!.speakerId).toBe("spk-2");
    expect(s().isDirty).toBe(true);
  });
});

describe("restoreTranscript", () => {
  it("puts a removed transcript back at its place as the same record, once", () => {
    const kept = transcript({ id: "t2" });
    const removed = transcript({ id: "t1", soundbiteVersions: [soundbiteVersion("t1")] });
    open(project({ transcripts: [removed, kept, transcript({ id: "t3" })] }));
    s().removeTranscript("t1");
    s().clearDirty();
    s().restoreTranscript(removed, 0);
    expect(current().transcripts.map((t) => t.id)).toEqual(["t1", "t2", "t3"]);
    expect(current().transcripts[0]).toBe(removed);
    expect(s().isDirty).toBe(true);
    s().clearDirty();
    s().restoreTranscript(removed, 0);
    expect(current().transcripts).toHaveLength(3);
    expect(s().isDirty).toBe(false);
  });
});
