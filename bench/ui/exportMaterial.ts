// What the timeline writers need on top of a generated project: a rough cut of N clips whose
// bounds fall inside words (so snapping matters), one clip of an interview that is not in the
// project, stars on the segment versions, a model's version per interview with its own picks,
// an interviewer in one interview and a theme grouping that leaves material for "Other Clips".

import type {
  Clip,
  Narrative,
  Project,
  Section,
  Soundbite,
  SoundbiteVersion,
  Theme,
  Transcript,
  Word,
} from "../../ui/model/types";
import { random } from "./generate";

const round3 = (x: number) => Math.round(x * 1000) / 1000;

export const THEME_NAMES = [
  "The Flood",
  "Love & Loss: Part 2",
  "Father's Silence",
  "Rebuilding",
  "Die Fotos",
  "Neighbours",
];

function pick<T>(rand: () => number, items: readonly T[]): T {
  return items[Math.floor(rand() * items.length)] as T;
}

function withStars(
  rand: () => number,
  transcript: Transcript,
  index: number,
): Transcript {
  const segmentVersion = transcript.soundbiteVersions[0] as SoundbiteVersion;
  const segments: Soundbite[] = segmentVersion.soundbites.map((soundbite) => ({
    ...soundbite,
    userSelected: rand() < 0.15,
  }));
  // The model's soundbites: a run of words inside each segment, every fourth one picked.
  const aiSoundbites: Soundbite[] = [];
  for (const segment of transcript.segments) {
    if (segment.words.length < 4 || rand() < 0.3) continue;
    const from = Math.floor(rand() * (segment.words.length / 2));
    const to = Math.min(
      segment.words.length - 1,
      from + 3 + Math.floor(rand() * segment.words.length),
    );
    const first = segment.words[from] as Word;
    const last = segment.words[to] as Word;
    const speaker = transcript.speakers.find((s) => s.id === segment.speakerId);
    aiSoundbites.push({
      id: `${segment.id}-ai`,
      transcriptId: transcript.id,
      sourceFileName: transcript.sourceFileName,
      speakerName: speaker?.name ?? "Unknown",
      speakerId: segment.speakerId,
      text: segment.words
        .slice(from, to + 1)
        .map((w) => w.word)
        .join(" "),
      startTime: first.startTime,
      endTime: last.endTime,
      durationSeconds: round3(last.endTime - first.startTime),
      aiSelected: rand() < 0.25,
      userSelected: rand() < 0.05,
    });
  }
  const aiVersion: SoundbiteVersion = {
    id: `${transcript.id}-ai`,
    label: "AI (Claude Sonnet)",
    soundbites: aiSoundbites,
    createdAt: "2026-01-02T00:00:00.000Z",
    isSegmentBased: false,
    durationRange: { min: 5, max: 30 },
    modelChoice: "sonnet",
  };
  // The second interview's second speaker asks the questions.
  const speakers =
    index === 1
      ? transcript.speakers.map((s, i) =>
          i === 1 ? { ...s, name: "Interviewer", role: "interviewer" } : s,
        )
      : transcript.speakers;
  return {
    ...transcript,
    speakers,
    soundbiteVersions: [{ ...segmentVersion, soundbites: segments }, aiVersion],
    activeSoundbiteVersionIndex: 1,
  };
}

function makeNarrative(
  rand: () => number,
  transcripts: readonly Transcript[],
  clipCount: number,
): Narrative {
  const sections: Section[] = [];
  const perSection = Math.ceil(clipCount / 6);
  for (let made = 0; made < clipCount;) {
    const clips: Clip[] = [];
    for (let i = 0; i < perSection && made < clipCount; i++, made++) {
      if (made === 7) {
        clips.push({
          id: `clip-${made}`,
          transcriptId: "not-in-project",
          sourceFileName: "lost-tape.mov",
          speakerName: "Ana",
          quoteText: "A tape nobody found again.",
          startTime: 61.25,
          endTime: 70.5,
          rationale: "",
          durationSeconds: 9.25,
          highlighted: false,
        });
        continue;
      }
      const transcript = pick(rand, transcripts);
      const segment = pick(rand, transcript.segments);
      const words = segment.words;
      const from = Math.floor(rand() * Math.max(1, words.length - 3));
      const to = Math.min(words.length - 1, from + 2 + Math.floor(rand() * 20));
      const first = words[from] as Word;
      const last = words[to] as Word;
      // Bounds inside the first and last word: the writer must widen them to whole words.
      const startTime = round3(first.startTime + 0.1);
      const endTime = round3(last.endTime - 0.1);
      clips.push({
        id: `clip-${made}`,
        transcriptId: transcript.id,
        sourceFileName: transcript.sourceFileName,
        speakerName:
          transcript.speakers.find((s) => s.id === segment.speakerId)?.name ??
          "Unknown",
        quoteText: words
          .slice(from, to + 1)
          .map((w) => w.word)
          .join(" "),
        startTime,
        endTime,
        rationale: 'Because <it> matters & "shows" it',
        durationSeconds: round3(endTime - startTime),
        highlighted: rand() < 0.2,
      });
    }
    const total = clips.reduce((sum, clip) => sum + clip.durationSeconds, 0);
    sections.push({
      id: `section-${sections.length + 1}`,
      title: sections.length === 3 ? "Act 1" : `Act ${sections.length + 1}`,
      description: `Where "it" <turns> & grows ${sections.length + 1}`,
      editorialRationale: "",
      clips,
      durationSeconds: round3(total),
    });
  }
  return {
    id: "narrative-1",
    createdAt: "2026-01-03T00:00:00.000Z",
    sections,
    totalDurationSeconds: round3(
      sections.reduce((sum, s) => sum + s.durationSeconds, 0),
    ),
    editorialSummary: "",
    themes: [],
    modelChoice: "sonnet",
  };
}

function makeThemes(
  rand: () => number,
  transcripts: readonly Transcript[],
): Theme[] {
  const themes: Theme[] = THEME_NAMES.map((name) => ({ name, segments: [] }));
  for (const transcript of transcripts) {
    let time = 0;
    while (time < transcript.durationSeconds) {
      const length = 60 + rand() * 240;
      // About one range in six stays without a theme and lands in "Other Clips".
      if (rand() > 1 / 6) {
        pick(rand, themes).segments.push({
          transcriptId: transcript.id,
          startTime: round3(time),
          endTime: round3(Math.min(transcript.durationSeconds, time + length)),
        });
      }
      time += length;
    }
  }
  // A theme whose ranges name no interview of the project matches nothing.
  themes.push({ name: "Unmatched", segments: [] });
  return themes;
}

export interface ExportMaterial {
  project: Project;
  narrative: Narrative;
  themes: Theme[];
}

export function addExportMaterial(
  project: Project,
  clipCount = 300,
  seed = 7,
): ExportMaterial {
  const rand = random(seed);
  const transcripts = project.transcripts.map((t, i) => withStars(rand, t, i));
  const narrative = makeNarrative(rand, transcripts, clipCount);
  const themes = makeThemes(rand, transcripts);
  return {
    project: {
      ...project,
      transcripts,
      narratives: [narrative],
      currentNarrativeIndex: 0,
      themeAssignments: themes,
    },
    narrative,
    themes,
  };
}
