import { describe, expect, it } from "vitest";
import {
  applySpeakerToAllIn,
  cleanSpeakerName,
  EMPTY_NAME_MESSAGE,
  mergeSpeakersIn,
  renameSpeakerIn,
  setSegmentSpeakerIn,
  setSpeakerExcludedIn,
  setSpeakerRoleIn,
} from "./speakers";
import type { Clip, Narrative, Project, Soundbite, Speaker, Transcript } from "./types";

const word = (w: string, startTime: number, speakerId: string) => ({
  word: w,
  startTime,
  endTime: startTime + 0.5,
  confidence: 0.9,
  speakerId,
});

function interview(id: string, speakers: Speaker[], lines: [string, number, number][]): Transcript {
  const segments = lines.map(([speakerId, start, end], i) => ({
    id: `${id}-seg${i}`,
    speakerId,
    text: `line ${i}`,
    startTime: start,
    endTime: end,
    words: [word(`w${i}`, start, speakerId)],
  }));
  const bite = (seg: (typeof segments)[number], extra: Partial<Soundbite> = {}): Soundbite => ({
    id: `${seg.id}-sb`,
    transcriptId: id,
    sourceFileName: `${id}.mp4`,
    speakerName: speakers.find((s) => s.id === seg.speakerId)?.name ?? "Unknown",
    speakerId: seg.speakerId,
    text: seg.text,
    startTime: seg.startTime,
    endTime: seg.endTime,
    durationSeconds: seg.endTime - seg.startTime,
    aiSelected: false,
    userSelected: false,
    ...extra,
  });
  return {
    id,
    sourceFileName: `${id}.mp4`,
    mediaFilePath: `/m/${id}.mp4`,
    speakers,
    segments,
    words: segments.flatMap((s) => s.words),
    importMethod: "assemblyai",
    rawText: "",
    durationSeconds: 60,
    soundbiteVersions: [
      {
        id: `${id}-v1`,
        label: "Original Segments",
        soundbites: segments.map((s) => bite(s)),
        createdAt: "2026-01-01T00:00:00.000Z",
        isSegmentBased: true,
        durationRange: null,
      },
    ],
    activeSoundbiteVersionIndex: 0,
  };
}

function clip(
  id: string,
  transcriptId: string,
  speakerName: string,
  start: number,
  end: number,
): Clip {
  return {
    id,
    transcriptId,
    sourceFileName: `${transcriptId}.mp4`,
    speakerName,
    quoteText: "q",
    startTime: start,
    endTime: end,
    rationale: "",
    durationSeconds: end - start,
    highlighted: false,
  };
}

const speaker = (id: string, label: string, name = label): Speaker => ({
  id,
  label,
  name,
  role: "subject",
});

/**
 * Two interviews, A asking and B answering in each; in "t2" both speakers read "Pat" (two
 * people the service split, named alike), so only the lines tell the clips apart.
 */
function sample(): Project {
  const t1 = interview(
    "t1",
    [speaker("a1", "A"), speaker("b1", "B")],
    [
      ["a1", 0, 5],
      ["b1", 5, 20],
      ["a1", 20, 25],
      ["b1", 25, 40],
    ],
  );
  const t2 = interview(
    "t2",
    [speaker("a2", "A", "Pat"), speaker("b2", "B", "Pat")],
    [
      ["a2", 0, 4],
      ["b2", 4, 30],
    ],
  );
  const narrative: Narrative = {
    id: "n1",
    createdAt: "2026-01-01T00:00:00.000Z",
    sections: [
      {
        id: "s1",
        title: "Open",
        description: "",
        editorialRationale: "",
        clips: [
          clip("c1", "t1", "B", 6, 12),
          clip("c2", "t1", "A", 0, 5),
          clip("c3", "t2", "Pat", 5, 9),
          clip("c4", "t2", "Pat", 0, 3),
        ],
        durationSeconds: 18,
      },
      {
        id: "s2",
        title: "Other",
        description: "",
        editorialRationale: "",
        clips: [clip("c5", "t2", "B", 10, 12)],
        durationSeconds: 2,
      },
    ],
    reserveClips: [{ ...clip("r1", "t1", "B", 26, 30), whyCut: "", suggestedPlacement: "" }],
    totalDurationSeconds: 20,
    editorialSummary: "",
    themes: [],
    modelChoice: "m",
  };
  return {
    id: "p",
    name: "P",
    filePath: "/f.tessaro",
    exportFolder: "/",
    createdAt: "",
    updatedAt: "",
    settings: { frameRate: 25, resolution: { width: 1920, height: 1080 }, multiTrackExport: true },
    context: {
      description: "",
      tone: "",
      targetAudience: "",
      requiredBeats: "",
      speakerProminence: "",
    },
    transcripts: [t1, t2],
    narratives: [narrative],
    currentNarrativeIndex: 0,
  };
}

const clipNames = (p: Project) =>
  Object.fromEntries(
    p.narratives[0]!.sections.flatMap((s) => s.clips).map((c) => [c.id, c.speakerName]),
  );
const biteNames = (t: Transcript) =>
  t.soundbiteVersions[0]!.soundbites.map((b) => `${b.speakerId}:${b.speakerName}`);

describe("cleanSpeakerName", () => {
  it.each([
    ["Maria Lopez", "Maria Lopez"],
    ["  Rosa Lind \t", "Rosa Lind"],
    ["Rosa\nLind", "Rosa Lind"],
    ["Rosa\r\nLind", "Rosa  Lind"],
    ["Ro\u0007sa\u2028Lind\u0085", "Ro sa Lind"],
    ["José Müller-Çelik", "José Müller-Çelik"],
  ])("%j is stored as %j", (raw, stored) => {
    expect(cleanSpeakerName(raw)).toEqual({ ok: true, name: stored });
  });

  it.each(["", "   ", "\n\t\r", "\u0000"])("refuses %j with a message", (raw) => {
    expect(cleanSpeakerName(raw)).toEqual({ ok: false, message: EMPTY_NAME_MESSAGE });
  });

  it("cuts a long name to 200 characters, never inside a character", () => {
    const cut = cleanSpeakerName("x".repeat(500));
    expect(cut).toEqual({ ok: true, name: "x".repeat(200) });
    const emoji = cleanSpeakerName("😀".repeat(300));
    expect(emoji.ok && Array.from(emoji.name)).toHaveLength(200);
    expect(emoji.ok && emoji.name).toBe("😀".repeat(200));
  });
});

describe("renameSpeakerIn", () => {
  it("renames the speaker, its soundbites and the clips that name it, nothing else", () => {
    const before = sample();
    const after = renameSpeakerIn(before, "t1", "b1", "Maria Lopez")!;
    const t1 = after.transcripts[0]!;
    expect(t1.speakers.map((s) => s.name)).toEqual(["A", "Maria Lopez"]);
    expect(biteNames(t1)).toEqual(["a1:A", "b1:Maria Lopez", "a1:A", "b1:Maria Lopez"]);
    // c5 names "B" too, but quotes t2: another interview's B is another person.
    expect(clipNames(after)).toEqual({ c1: "Maria Lopez", c2: "A", c3: "Pat", c4: "Pat", c5: "B" });
    expect(after.narratives[0]!.reserveClips![0]!.speakerName).toBe("Maria Lopez");
    // Records the rename does not touch stay the same objects, so the save sends only these.
    expect(after.transcripts[1]).toBe(before.transcripts[1]);
    expect(after.narratives[0]!.sections[1]).toBe(before.narratives[0]!.sections[1]);
    expect(before.transcripts[0]!.speakers[1]!.name).toBe("B");
  });

  it.each([
    ["the first Pat", "a2", { c3: "Pat", c4: "Ann" }],
    ["the second Pat", "b2", { c3: "Ann", c4: "Pat" }],
  ])("tells two speakers of the same name apart by the clip's lines: %s", (_, id, names) => {
    const after = renameSpeakerIn(sample(), "t2", id, "Ann")!;
    expect(clipNames(after)).toMatchObject(names);
  });

  it.each([
    ["the same name", "t1", "b1", "B"],
    ["an unknown speaker", "t1", "zz", "X"],
    ["an unknown transcript", "tx", "b1", "X"],
  ])("changes nothing for %s", (_, tid, sid, name) => {
    expect(renameSpeakerIn(sample(), tid, sid, name)).toBeUndefined();
  });

  it("lets two speakers share a name, and then rename one of them apart again", () => {
    const both = renameSpeakerIn(renameSpeakerIn(sample(), "t1", "a1", "Sam")!, "t1", "b1", "Sam")!;
    expect(both.transcripts[0]!.speakers.map((s) => s.name)).toEqual(["Sam", "Sam"]);
    const apart = renameSpeakerIn(both, "t1", "a1", "Lee")!;
    expect(clipNames(apart)).toMatchObject({ c1: "Sam", c2: "Lee" });
  });
});

describe("roles and leaving out", () => {
  it("sets the role and the flag only when they change", () => {
    const p = sample();
    const interviewer = setSpeakerRoleIn(p, "t1", "a1", "interviewer")!;
    expect(interviewer.transcripts[0]!.speakers[0]!.role).toBe("interviewer");
    expect(setSpeakerRoleIn(interviewer, "t1", "a1", "interviewer")).toBeUndefined();
    expect(setSpeakerExcludedIn(p, "t1", "a1", false)).toBeUndefined();
    const out = setSpeakerExcludedIn(p, "t1", "a1", true)!;
    expect(out.transcripts[0]!.speakers[0]).toMatchObject({ excluded: true, role: "subject" });
    expect(
      setSpeakerExcludedIn(out, "t1", "a1", false)!.transcripts[0]!.speakers[0]!.excluded,
    ).toBe(false);
  });

  it("refuses a role other than subject or interviewer", () => {
    expect(setSpeakerRoleIn(sample(), "t1", "a1", "narrator" as "subject")).toBeUndefined();
  });
});

describe("applySpeakerToAllIn", () => {
  it("gives the same label in every other interview the name, role and flag", () => {
    let p = renameSpeakerIn(sample(), "t1", "a1", "Rosa Lind")!;
    p = setSpeakerRoleIn(p, "t1", "a1", "interviewer")!;
    const after = applySpeakerToAllIn(p, "t1", "a1")!;
    expect(after.transcripts[1]!.speakers).toEqual([
      { id: "a2", label: "A", name: "Rosa Lind", role: "interviewer" },
      { id: "b2", label: "B", name: "Pat", role: "subject" },
    ]);
    // Of t2's two "Pat" clips only the one in A's lines is hers.
    expect(clipNames(after)).toMatchObject({ c2: "Rosa Lind", c3: "Pat", c4: "Rosa Lind" });
    expect(biteNames(after.transcripts[1]!)).toEqual(["a2:Rosa Lind", "b2:Pat"]);
    expect(applySpeakerToAllIn(after, "t1", "a1")).toBeUndefined();
  });
});

describe("mergeSpeakersIn", () => {
  it("moves segments, words, soundbites and clips to the kept speaker and drops the other", () => {
    const after = mergeSpeakersIn(sample(), "t1", "a1", "b1")!;
    const t1 = after.transcripts[0]!;
    expect(t1.speakers.map((s) => s.id)).toEqual(["b1"]);
    expect(t1.segments.map((s) => s.speakerId)).toEqual(["b1", "b1", "b1", "b1"]);
    expect(t1.words.every((w) => w.speakerId === "b1")).toBe(true);
    expect(t1.segments.flatMap((s) => s.words).every((w) => w.speakerId === "b1")).toBe(true);
    expect(biteNames(t1)).toEqual(["b1:B", "b1:B", "b1:B", "b1:B"]);
    expect(clipNames(after)).toMatchObject({ c1: "B", c2: "B" });
  });

  it.each([
    ["itself", "a1", "a1"],
    ["an unknown speaker", "a1", "zz"],
    ["a speaker of another interview", "a1", "b2"],
  ])("refuses a merge into %s", (_, from, into) => {
    expect(mergeSpeakersIn(sample(), "t1", from, into)).toBeUndefined();
  });
});

describe("setSegmentSpeakerIn", () => {
  it("gives one segment, its words and what quotes it inside its range to the speaker", () => {
    const after = setSegmentSpeakerIn(sample(), "t1", "t1-seg1", "a1")!;
    const t1 = after.transcripts[0]!;
    expect(t1.segments.map((s) => s.speakerId)).toEqual(["a1", "a1", "a1", "b1"]);
    expect(t1.segments[1]!.words[0]!.speakerId).toBe("a1");
    expect(t1.words.map((w) => w.speakerId)).toEqual(["a1", "a1", "a1", "b1"]);
    expect(biteNames(t1)).toEqual(["a1:A", "a1:A", "a1:A", "b1:B"]);
    // c1 lies in the segment; the reserve clip at 26-30 lies in the last one and stays B's.
    expect(clipNames(after)).toMatchObject({ c1: "A" });
    expect(after.narratives[0]!.reserveClips![0]!.speakerName).toBe("B");
  });

  it.each([
    ["its own speaker", "t1-seg1", "b1"],
    ["a speaker of another interview", "t1-seg1", "a2"],
    ["an unknown segment", "nope", "a1"],
  ])("changes nothing for %s", (_, seg, spk) => {
    expect(setSegmentSpeakerIn(sample(), "t1", seg, spk)).toBeUndefined();
  });
});

describe("names written elsewhere follow every change", () => {
  // A second rough-cut version with a reserve section, and a model pick beside the segments.
  function wider(): Project {
    const p = sample();
    const first = p.narratives[0]!;
    const second: Narrative = {
      ...first,
      id: "n2",
      sections: [{ ...first.sections[0]!, clips: [clip("d1", "t1", "B", 13, 18)] }],
      reserveSections: [
        {
          title: "Spare",
          description: "",
          whyCut: "",
          suggestedPlacement: "",
          clips: [{ ...clip("d2", "t1", "A", 20, 24), whyCut: "", suggestedPlacement: "" }],
        },
      ],
    };
    delete second.reserveClips;
    const t1 = p.transcripts[0]!;
    const base = t1.soundbiteVersions[0]!;
    const picks = {
      ...base,
      id: "t1-v2",
      isSegmentBased: false,
      soundbites: [base.soundbites[3]!],
    };
    return {
      ...p,
      transcripts: [{ ...t1, soundbiteVersions: [base, picks] }, p.transcripts[1]!],
      narratives: [first, second],
    };
  }
  const names = (p: Project) => ({
    clips: p.narratives.map((n) => n.sections.flatMap((s) => s.clips.map((c) => c.speakerName))),
    reserve: p.narratives.map((n) => [
      ...(n.reserveClips ?? []).map((c) => c.speakerName),
      ...(n.reserveSections ?? []).flatMap((s) => s.clips.map((c) => c.speakerName)),
    ]),
    bites: p.transcripts[0]!.soundbiteVersions.map((v) => v.soundbites.map((b) => b.speakerName)),
  });

  it.each<[string, (p: Project) => Project | undefined, ReturnType<typeof names>]>([
    [
      "rename of B",
      (p) => renameSpeakerIn(p, "t1", "b1", "Maria Lopez"),
      {
        clips: [["Maria Lopez", "A", "Pat", "Pat", "B"], ["Maria Lopez"]],
        reserve: [["Maria Lopez"], ["A"]],
        bites: [["A", "Maria Lopez", "A", "Maria Lopez"], ["Maria Lopez"]],
      },
    ],
    [
      "rename of A",
      (p) => renameSpeakerIn(p, "t1", "a1", "Rosa Lind"),
      {
        clips: [["B", "Rosa Lind", "Pat", "Pat", "B"], ["B"]],
        reserve: [["B"], ["Rosa Lind"]],
        bites: [["Rosa Lind", "B", "Rosa Lind", "B"], ["B"]],
      },
    ],
    [
      "merge of A into B",
      (p) => mergeSpeakersIn(p, "t1", "a1", "b1"),
      {
        clips: [["B", "B", "Pat", "Pat", "B"], ["B"]],
        reserve: [["B"], ["B"]],
        bites: [["B", "B", "B", "B"], ["B"]],
      },
    ],
    [
      // d1 (13-18) lies in the second segment and stays B's; the reserve clip lies in the last.
      "the last segment given to A",
      (p) => setSegmentSpeakerIn(p, "t1", "t1-seg3", "a1"),
      {
        clips: [["B", "A", "Pat", "Pat", "B"], ["B"]],
        reserve: [["A"], ["A"]],
        bites: [["A", "B", "A", "A"], ["A"]],
      },
    ],
    [
      "a role change",
      (p) => setSpeakerRoleIn(p, "t1", "a1", "interviewer"),
      {
        clips: [["B", "A", "Pat", "Pat", "B"], ["B"]],
        reserve: [["B"], ["A"]],
        bites: [["A", "B", "A", "B"], ["B"]],
      },
    ],
  ])("%s", (_, change, expected) => {
    expect(names(change(wider())!)).toEqual(expected);
  });
});
