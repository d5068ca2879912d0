import { isKeptOnThisMachine } from "../model/localOnly";
import { describe, expect, it } from "vitest";
import type { Project } from "../model/types";
import { narrative, project, soundbiteVersion, transcript } from "../testing/sampleProject";
import { encodeProject, warmSerialization, serializeProject, SLICE_ITEMS } from "./format";
import { completeProject, countVersions, guardRefusal, parseProject } from "./reading";

/** A file as some later version of the application might have written it. */
const FUTURE_FILE = `{
  "id": "p1",
  "name": "Zürich — Überschwemmung",
  "filePath": "/old/place/x.tessaro",
  "exportFolder": "/exports",
  "projectMode": "selects",
  "createdAt": "2026-01-01T00:00:00.000Z",
  "updatedAt": "2026-02-01T00:00:00.000Z",
  "settings": {
    "frameRate": 29.97,
    "resolution": {
      "width": 3840,
      "height": 2160,
      "pixelAspect": 1
    },
    "multiTrackExport": false,
    "colourSpace": "rec709"
  },
  "context": {
    "description": "Über den Fluss",
    "tone": "",
    "targetAudience": "",
    "requiredBeats": "",
    "speakerProminence": "",
    "language": "de"
  },
  "transcripts": [
    {
      "id": "t1",
      "sourceFileName": "a.mov",
      "mediaFilePath": "/m/a.mov",
      "speakers": [
        {
          "id": "s1",
          "label": "A",
          "name": "Ana",
          "role": "interviewer",
          "excluded": true,
          "pronouns": "she"
        }
      ],
      "segments": [],
      "words": [],
      "importMethod": "srt",
      "rawText": "",
      "durationSeconds": 10.5,
      "soundbiteVersions": [
        {
          "id": "v1",
          "label": "AI (Sonnet)",
          "soundbites": [],
          "createdAt": "2026-01-01T00:00:00.000Z",
          "isSegmentBased": false,
          "durationRange": null,
          "modelChoice": "sonnet",
          "note": {
            "nested": [
              1,
              "zwei",
              null,
              true
            ]
          }
        }
      ],
      "activeSoundbiteVersionIndex": 0,
      "colour": "#fff"
    }
  ],
  "narratives": [],
  "currentNarrativeIndex": -1,
  "lastStoryOutline": {
    "anything": [
      "the model said"
    ]
  },
  "futureTopLevel": {
    "a": 1
  }
}`;

describe("project file text", () => {
  it("round-trips a file with unknown keys at every level, keeping key order and layout", () => {
    const loaded = parseProject(FUTURE_FILE, "/old/place/x.tessaro");
    expect(serializeProject(loaded)).toBe(FUTURE_FILE);
  });

  it("keeps a project on this machine in its settings, and a file without the field as it was", () => {
    const older = parseProject(FUTURE_FILE, "/old/place/x.tessaro");
    expect(isKeptOnThisMachine(older)).toBe(false);
    const kept = { ...older, settings: { ...older.settings, localOnly: true } };
    const text = serializeProject(kept);
    expect(text).toBe(
      FUTURE_FILE.replace(
        '"colourSpace": "rec709"',
        '"colourSpace": "rec709",\n    "localOnly": true',
      ),
    );
    expect(isKeptOnThisMachine(parseProject(text, "/old/place/x.tessaro"))).toBe(true);
    // A damaged value keeps it here: a doubt is not taken for a no.
    const odd = text.replace('"localOnly": true', '"localOnly": "no"');
    expect(isKeptOnThisMachine(parseProject(odd, "/old/place/x.tessaro"))).toBe(true);
    const off = text.replace('"localOnly": true', '"localOnly": false');
    expect(isKeptOnThisMachine(parseProject(off, "/old/place/x.tessaro"))).toBe(false);
  });

  it("reads and writes a transcript made on this machine like any other", () => {
    const local = FUTURE_FILE.replace('"importMethod": "srt"', '"importMethod": "local"');
    expect(local).not.toBe(FUTURE_FILE);
    const loaded = parseProject(local, "/old/place/x.tessaro");
    expect(loaded.transcripts[0]?.importMethod).toBe("local");
    expect(serializeProject(loaded)).toBe(local);
  });

  it("replaces filePath with the path the file was read from, in place", () => {
    const loaded = parseProject(FUTURE_FILE, "/new/place/x.tessaro");
    expect(loaded.filePath).toBe("/new/place/x.tessaro");
    expect(serializeProject(loaded)).toBe(
      FUTURE_FILE.replace('"/old/place/x.tessaro"', '"/new/place/x.tessaro"'),
    );
  });

  it("writes what a standard pretty printer writes: no trailing break, optional fields left out", () => {
    const t = transcript({ soundbiteVersions: [soundbiteVersion("t")] });
    const p = project({
      transcripts: [t],
      narratives: [narrative({ feedback: undefined })],
      currentNarrativeIndex: 0,
      lastNarrativeConfig: {
        targetLengthSeconds: 0,
        modelChoice: "gpt",
        enableNarration: false,
        storyArcId: undefined,
      },
    });
    const text = serializeProject(p);
    expect(text).toBe(JSON.stringify(p, null, 2));
    expect(text.endsWith("}")).toBe(true);
    expect(text).not.toContain('"feedback"');
    expect(text).not.toContain('"storyArcId"');
    expect(text).not.toContain('"reserveSections"');
    expect(text).toContain('"durationRange": null');
    expect(text).toContain("Das Wasser kam über Nacht — ça alors.");
    expect(text).toContain("Meanwhile…");
  });

  it("writes the same text after changes when earlier texts were cached", () => {
    const t = transcript({ soundbiteVersions: [soundbiteVersion("t")] });
    const before = project({ transcripts: [t, transcript()] });
    serializeProject(before);
    const version = t.soundbiteVersions[0]!;
    const bite = version.soundbites[0]!;
    const changed: Project = {
      ...before,
      updatedAt: "2026-03-01T00:00:00.000Z",
      transcripts: [
        {
          ...t,
          soundbiteVersions: [
            { ...version, soundbites: [{ ...bite, userSelected: true }, version.soundbites[1]!] },
          ],
        },
        before.transcripts[1]!,
      ],
    };
    expect(serializeProject(changed)).toBe(JSON.stringify(changed, null, 2));
    const encoded = encodeProject(changed);
    expect(encoded.text).toBe(JSON.stringify(changed, null, 2));
    expect(encoded.jsonLiteral).toBe(JSON.stringify(encoded.text));
    // The same records placed at another depth are written with that depth's indentation.
    const nested = { ...before, extra: { deeper: { transcripts: before.transcripts } } };
    expect(serializeProject(nested as Project)).toBe(JSON.stringify(nested, null, 2));
    expect(serializeProject(before)).toBe(JSON.stringify(before, null, 2));
  });

  it("warms the cache step by step to the same text", () => {
    const p = project({
      transcripts: [transcript({ soundbiteVersions: [soundbiteVersion("t")] }), transcript()],
      narratives: [narrative()],
      currentNarrativeIndex: 0,
    });
    // One step per list of each transcript (4 each) and of the narrative (sections, themes).
    expect([...warmSerialization(p)]).toHaveLength(10);
    expect(encodeProject(p).text).toBe(JSON.stringify(p, null, 2));
    // Once warm, nothing is left to do.
    expect([...warmSerialization({ ...p, name: "changed" })]).toHaveLength(0);
  });

  it("writes long lists in slices to the native writer's text, at any depth", () => {
    // Words with nested records, an omitted field and a value only the native writer turns to
    // null, in a list that spans several slices with a short last one.
    const words = Array.from({ length: 2 * SLICE_ITEMS + 3 }, (_, i) => ({
      word: i % 7 === 0 ? `"quoted" — ü ${i}\n` : `w${i}`,
      start: i / 3,
      end: i / 3 + 0.25,
      speakerId: i % 5 === 0 ? undefined : "s1",
      extra: i % 11 === 0 ? { nested: [i, null, { deep: true }] } : [],
    }));
    const t = transcript({ words: words as never });
    const p = project({ transcripts: [t] });
    const steps = [...warmSerialization(p)];
    // Three slices of the words, one step for each other list of the transcript.
    expect(steps).toHaveLength(3 + 3);
    const encoded = encodeProject(p);
    expect(encoded.text).toBe(JSON.stringify(p, null, 2));
    expect([...encoded.parts!()].join("")).toBe(encoded.text);
    expect(encoded.jsonLiteral).toBe(JSON.stringify(encoded.text));
    // The same list one level deeper is written with that level's indentation.
    const nested = { ...p, extra: { deeper: { deepest: { words } } } };
    expect(serializeProject(nested as Project)).toBe(JSON.stringify(nested, null, 2));
    // A change of one word writes the new list, not the cached one.
    const changed = {
      ...t,
      words: words.map((w, i) => (i === SLICE_ITEMS ? { ...w, word: "new" } : w)),
    };
    const next = { ...p, transcripts: [changed as never] };
    expect(serializeProject(next)).toBe(JSON.stringify(next, null, 2));
    expect(serializeProject(next)).toContain('"word": "new"');
  });

  it("encodes control characters, quotes and backslashes in the literal as the native writer", () => {
    const p = project({ name: 'a "quoted" \\ name\t\u0001\u2028 end' });
    const q = { ...p, transcripts: [transcript({ rawText: 'line\nbreak "x" \\' })] };
    const encoded = encodeProject(q);
    expect(encoded.text).toBe(JSON.stringify(q, null, 2));
    expect(encoded.jsonLiteral).toBe(JSON.stringify(encoded.text));
  });

  it("writes empty lists and objects compactly, as the standard writer does", () => {
    const p = project({ lastStoryOutline: {} });
    expect(serializeProject(p)).toBe(JSON.stringify(p, null, 2));
    expect(serializeProject(p)).toContain('"transcripts": []');
    expect(serializeProject(p)).toContain('"lastStoryOutline": {}');
  });
});

describe("completing files that lack fields", () => {
  it("fills in the defaults of a new project for what the views read", () => {
    const p = completeProject({ name: "Old", narratives: [{ id: "n" }] }, "/f/Old.tessaro");
    expect(p.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(p.transcripts).toEqual([]);
    expect(p.settings).toEqual({
      frameRate: 23.976,
      resolution: { width: 1920, height: 1080 },
      multiTrackExport: true,
    });
    expect(p.context.description).toBe("");
    expect(p.updatedAt).toBe(p.createdAt);
    expect(p.exportFolder).toBe("/f");
    expect(p.currentNarrativeIndex).toBe(0);
    expect(p.narratives[0]!.sections).toEqual([]);
    expect(p.projectMode).toBeUndefined();
  });

  it("completes transcripts without soundbite versions and partial settings", () => {
    const p = completeProject(
      {
        id: "x",
        settings: { frameRate: 25 },
        transcripts: [{ id: "t", importMethod: "text" }],
      },
      "/f/x.tessaro",
    );
    expect(p.transcripts[0]!.soundbiteVersions).toEqual([]);
    expect(p.transcripts[0]!.words).toEqual([]);
    expect(p.settings.frameRate).toBe(25);
    expect(p.settings.resolution).toEqual({ width: 1920, height: 1080 });
  });

  it("brings a current narrative index that points nowhere back into range", () => {
    const p = completeProject(
      { id: "x", narratives: [{ id: "a" }, { id: "b" }], currentNarrativeIndex: 7 },
      "/f",
    );
    expect(p.currentNarrativeIndex).toBe(1);
  });

  it("keeps a complete project's records as they are", () => {
    const p = project({ transcripts: [transcript()] });
    const loaded = completeProject(p, p.filePath);
    expect(loaded).toBe(p);
  });

  it.each([["[]"], ["42"], ['"text"'], ["null"]])("refuses %s as a project", (text) => {
    expect(() => parseProject(text, "/f")).toThrow();
  });

  it("fails on text that is not JSON", () => {
    expect(() => parseProject("{ not json", "/f")).toThrow();
  });
});

describe("the guard's counts", () => {
  it("counts narratives and soundbite versions over all transcripts, missing lists as 0", () => {
    expect(
      countVersions({
        narratives: [{}, {}],
        transcripts: [{ soundbiteVersions: [{}, {}] }, {}, { soundbiteVersions: [{}] }],
      }),
    ).toEqual({ narratives: 2, soundbiteVersions: 3 });
    expect(countVersions({})).toEqual({ narratives: 0, soundbiteVersions: 0 });
    expect(countVersions(null)).toEqual({ narratives: 0, soundbiteVersions: 0 });
  });

  it("refuses a save when memory holds fewer of either", () => {
    expect(
      guardRefusal(
        { narratives: 1, soundbiteVersions: 5 },
        { narratives: 2, soundbiteVersions: 0 },
      ),
    ).toBe(
      "[safeSave] Skipping save — in-memory has less data than disk. Narratives: 1 vs 2, Soundbite versions: 5 vs 0",
    );
    expect(
      guardRefusal(
        { narratives: 3, soundbiteVersions: 0 },
        { narratives: 2, soundbiteVersions: 1 },
      ),
    ).toMatch(/Soundbite versions: 0 vs 1$/);
    expect(
      guardRefusal(
        { narratives: 2, soundbiteVersions: 1 },
        { narratives: 2, soundbiteVersions: 1 },
      ),
    ).toBeNull();
  });
});
