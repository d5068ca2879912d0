// The answer of a speech server on this machine (OpenAI's verbose_json, as the core passes it
// on) turned into a transcript of the project. The server counts seconds, as the project does.

import { newId } from "../model/helpers";
import type { Segment, Speaker, Transcript, Word } from "../model/types";
import { TEXT_WORD_CONFIDENCE } from "./plainText";
import { spreadWords } from "./words";

/** The one speaker of an answer that names none. */
export const LOCAL_SPEAKER_LABEL = "Speaker 1";

/** The server heard and timed the word but gave no probability for it. */
const HEARD_CONFIDENCE = 1;

/** Without segments, a pause longer than this (seconds) between two words starts a new one. */
const PAUSE_SECONDS = 1;

type Member = Record<string, unknown>;

interface Timed {
  start: number;
  end: number;
}

interface RawWord extends Timed {
  text: string;
  confidence: number;
}

interface RawSegment extends Timed {
  text: string;
  label: string;
  words: RawWord[];
}

function isRecord(value: unknown): value is Member {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function finite(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

/** Both times, finite, not negative and in order; anything else is left out. */
function timesOf(item: Member): Timed | undefined {
  const start = finite(item.start);
  const end = finite(item.end);
  if (start === undefined || end === undefined || start < 0 || end < start) return undefined;
  return { start, end };
}

function textOf(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

function readWords(value: unknown): RawWord[] {
  if (!Array.isArray(value)) return [];
  const words: RawWord[] = [];
  for (const item of value) {
    if (!isRecord(item)) continue;
    const times = timesOf(item);
    const text = textOf(item.word);
    if (!times || text === "") continue;
    words.push({ ...times, text, confidence: finite(item.probability) ?? HEARD_CONFIDENCE });
  }
  return words.sort((a, b) => a.start - b.start);
}

function speakerLabel(value: unknown): string {
  if (typeof value === "string" && value.trim() !== "") return value.trim();
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return LOCAL_SPEAKER_LABEL;
}

function readSegments(value: unknown): RawSegment[] {
  if (!Array.isArray(value)) return [];
  const segments: RawSegment[] = [];
  for (const item of value) {
    if (!isRecord(item)) continue;
    const times = timesOf(item);
    if (!times) continue;
    const words = readWords(item.words);
    segments.push({ ...times, text: textOf(item.text), label: speakerLabel(item.speaker), words });
  }
  return segments.sort((a, b) => a.start - b.start);
}

/**
 * Words of the answer's own list go to the segment in which their middle falls; one that falls
 * before every segment goes to the first, one between two segments to the earlier.
 */
function placeWords(segments: RawSegment[], words: RawWord[]): void {
  if (segments.some((s) => s.words.length > 0)) return;
  let at = 0;
  for (const word of words) {
    const middle = (word.start + word.end) / 2;
    while (at + 1 < segments.length && (segments[at + 1] as RawSegment).start <= middle) at++;
    (segments[at] as RawSegment).words.push(word);
  }
}

/** Without segments: one speaker, cut at every pause longer than a second. */
function segmentsOfWords(words: RawWord[]): RawSegment[] {
  const segments: RawSegment[] = [];
  for (const word of words) {
    const last = segments.at(-1);
    if (last && word.start - last.end <= PAUSE_SECONDS) {
      last.words.push(word);
      last.end = Math.max(last.end, word.end);
    } else {
      segments.push({ start: word.start, end: word.end, text: "", label: "", words: [word] });
    }
  }
  for (const segment of segments) {
    segment.text = segment.words.map((w) => w.text).join(" ");
    segment.label = LOCAL_SPEAKER_LABEL;
  }
  return segments;
}

function projectWords(segment: RawSegment, speakerId: string): Word[] {
  if (segment.words.length === 0) {
    // A segment the server timed without its words: they share its span.
    return spreadWords(segment.text, segment.start, segment.end, TEXT_WORD_CONFIDENCE, speakerId);
  }
  return segment.words.map((w) => ({
    word: w.text,
    startTime: w.start,
    endTime: w.end,
    confidence: w.confidence,
    speakerId,
  }));
}

/**
 * The transcript of a server's answer: one speaker per distinct label the segments carry, in
 * order of first appearance ("Speaker 1" when they carry none); segments and words without two
 * ordered times are left out. Missing or malformed members never throw.
 */
export function convertLocalTranscript(
  answer: unknown,
  fileName: string,
  filePath: string,
): Transcript {
  const raw = isRecord(answer) ? answer : {};
  const words = readWords(raw.words);
  let rawSegments = readSegments(raw.segments);
  if (rawSegments.length === 0) rawSegments = segmentsOfWords(words);
  else placeWords(rawSegments, words);

  const byLabel = new Map<string, Speaker>();
  const segments: Segment[] = [];
  for (const r of rawSegments) {
    let speaker = byLabel.get(r.label);
    if (!speaker) {
      speaker = { id: newId(), label: r.label, name: r.label, role: "subject" };
      byLabel.set(r.label, speaker);
    }
    const segmentWords = projectWords(r, speaker.id);
    const text = r.text !== "" ? r.text : segmentWords.map((w) => w.word).join(" ");
    if (text === "") continue;
    segments.push({
      id: newId(),
      speakerId: speaker.id,
      text,
      startTime: r.start,
      endTime: r.end,
      words: segmentWords,
    });
  }
  const used = new Set(segments.map((s) => s.speakerId));
  const duration = finite(raw.duration);
  const rawText = textOf(raw.text);
  return {
    id: newId(),
    sourceFileName: fileName,
    mediaFilePath: filePath,
    speakers: [...byLabel.values()].filter((s) => used.has(s.id)),
    segments,
    words: segments.flatMap((s) => s.words),
    importMethod: "local",
    rawText: rawText !== "" ? rawText : segments.map((s) => s.text).join(" "),
    durationSeconds:
      duration !== undefined && duration > 0 ? duration : (segments.at(-1)?.endTime ?? 0),
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
  };
}
