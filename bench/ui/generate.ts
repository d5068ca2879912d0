// Synthetic projects for benchmarks: N hours of two-speaker interviews at 150 words a minute,
// with word timings and segments of 5 to 40 seconds. Deterministic for a given seed.
//
//   npx tsx ../bench/ui/generate.ts --hours 30 --out /tmp/30h.tessaro

import { writeFileSync } from "node:fs";
import type {
  Project,
  Segment,
  Soundbite,
  SoundbiteVersion,
  Speaker,
  Transcript,
  Word,
} from "../../ui/model/types";
import { serializeProjectUncached } from "../../ui/project/format";

const WORDS_PER_MINUTE = 150;
const VOCABULARY = (
  "the river came up over the bank that night and we had maybe an hour to get the animals " +
  "out my father stood in the doorway watching the water he said nothing for a long time " +
  "später haben wir alles verloren außer den Fotos — ça n'a pas d'importance now we rebuild"
).split(" ");

/** Small, fast, seeded generator (mulberry32). */
export function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function id(rand: () => number): string {
  const hex = (n: number) =>
    Array.from({ length: n }, () => Math.floor(rand() * 16).toString(16)).join(
      "",
    );
  return `${hex(8)}-${hex(4)}-4${hex(3)}-${"89ab"[Math.floor(rand() * 4)]}${hex(3)}-${hex(12)}`;
}

const round3 = (x: number) => Math.round(x * 1000) / 1000;

function makeTranscript(
  rand: () => number,
  index: number,
  seconds: number,
): Transcript {
  const tid = id(rand);
  const speakers: Speaker[] = ["A", "B"].map((label) => ({
    id: id(rand),
    label: `Speaker ${label}`,
    name: `Speaker ${label}`,
    role: "subject",
  }));
  const segments: Segment[] = [];
  const words: Word[] = [];
  const secondsPerWord = 60 / WORDS_PER_MINUTE;
  let time = 0;
  let turn = 0;
  while (time < seconds - 1) {
    const length = Math.min(5 + rand() * 35, seconds - time);
    const speaker = speakers[turn++ % 2] as Speaker;
    const segmentWords: Word[] = [];
    const end = time + length;
    for (let t = time; t + secondsPerWord <= end + 1e-9; t += secondsPerWord) {
      segmentWords.push({
        word: VOCABULARY[Math.floor(rand() * VOCABULARY.length)] as string,
        startTime: round3(t),
        endTime: round3(t + secondsPerWord * 0.85),
        confidence: round3(0.7 + rand() * 0.3),
        speakerId: speaker.id,
      });
    }
    segments.push({
      id: id(rand),
      speakerId: speaker.id,
      text: segmentWords.map((w) => w.word).join(" "),
      startTime: round3(time),
      endTime: round3(end),
      words: segmentWords,
    });
    words.push(...segmentWords);
    time = end;
  }
  const fileName = `interview-${String(index + 1).padStart(2, "0")}.mov`;
  const soundbites: Soundbite[] = segments.map((s) => ({
    id: id(rand),
    transcriptId: tid,
    sourceFileName: fileName,
    speakerName: speakers.find((p) => p.id === s.speakerId)?.name ?? "",
    speakerId: s.speakerId,
    text: s.text,
    startTime: s.startTime,
    endTime: s.endTime,
    durationSeconds: round3(s.endTime - s.startTime),
    aiSelected: false,
    userSelected: false,
  }));
  const version: SoundbiteVersion = {
    id: id(rand),
    label: "Original Segments",
    soundbites,
    createdAt: "2026-01-01T00:00:00.000Z",
    isSegmentBased: true,
    durationRange: null,
  };
  return {
    id: tid,
    sourceFileName: fileName,
    mediaFilePath: `/home/editor/Media/${fileName}`,
    speakers,
    segments,
    words,
    importMethod: "assemblyai",
    rawText: segments.map((s) => s.text).join(" "),
    durationSeconds: round3(seconds),
    soundbiteVersions: [version],
    activeSoundbiteVersionIndex: 0,
  };
}

/**
 * Transcripts laid end to end as one long interview: their segments and words, each part's
 * times moved on by the length of the parts before it, and the total length.
 */
export function laidEndToEnd(
  parts: Transcript[],
): Pick<Transcript, "segments" | "words" | "durationSeconds"> {
  const segments: Segment[] = [];
  const words: Word[] = [];
  let offset = 0;
  for (const part of parts) {
    for (const s of part.segments) {
      const moved = s.words.map((w) => ({
        ...w,
        startTime: w.startTime + offset,
        endTime: w.endTime + offset,
      }));
      segments.push({
        ...s,
        startTime: s.startTime + offset,
        endTime: s.endTime + offset,
        words: moved,
      });
      words.push(...moved);
    }
    offset += part.durationSeconds;
  }
  return { segments, words, durationSeconds: offset };
}

/** A project of `hours` hours of interviews, one transcript per hour (the last one shorter). */
export function generateProject(hours: number, seed = 1): Project {
  const rand = random(seed);
  const transcripts: Transcript[] = [];
  let left = hours * 3600;
  for (let i = 0; left > 0; i++) {
    const seconds = Math.min(3600, left);
    transcripts.push(makeTranscript(rand, i, seconds));
    left -= seconds;
  }
  return {
    id: id(rand),
    name: `Synthetic ${hours} h`,
    filePath: `/home/editor/Films/synthetic-${hours}h.tessaro`,
    exportFolder: "/home/editor/Films",
    projectMode: "both",
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    settings: {
      frameRate: 25,
      resolution: { width: 1920, height: 1080 },
      multiTrackExport: true,
    },
    context: {
      description: "Synthetic benchmark project",
      tone: "",
      targetAudience: "",
      requiredBeats: "",
      speakerProminence: "",
    },
    transcripts,
    narratives: [],
    currentNarrativeIndex: -1,
  };
}

function argument(name: string): string | undefined {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 ? process.argv[at + 1] : undefined;
}

if (
  process.argv[1] &&
  import.meta.url.endsWith(process.argv[1].split("/").pop() ?? "")
) {
  const hours = Number(argument("hours") ?? "1");
  const out = argument("out") ?? `synthetic-${hours}h.tessaro`;
  const project = generateProject(hours, Number(argument("seed") ?? "1"));
  writeFileSync(out, serializeProjectUncached({ ...project, filePath: out }));
  console.log(
    `[generate] ${hours} h, ${project.transcripts.length} transcripts → ${out}`,
  );
}
