// A finished job of the speech service turned into a transcript of the project. The service
// counts milliseconds; the project counts seconds.

import { newId } from "../model/helpers";
import type { Segment, Speaker, Transcript, Word } from "../model/types";

/** A pause longer than this (in milliseconds) between two words starts a new segment. */
const PAUSE_MS = 1000;

/** The label of the one speaker of a job that came back with words but no utterances. */
export const SINGLE_SPEAKER_LABEL = "Speaker A";

/** The label given to utterances whose speaker the service left out. */
export const UNKNOWN_SPEAKER_LABEL = "Unknown";

type Member = Record<string, unknown>;

function isRecord(value: unknown): value is Member {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function finite(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

function records(value: unknown): Member[] {
  return Array.isArray(value) ? value.filter(isRecord) : [];
}

function speakerLabel(value: unknown): string {
  if (typeof value === "string" && value !== "") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return UNKNOWN_SPEAKER_LABEL;
}

interface TimedWord {
  word: Word;
  startMs: number;
  endMs: number;
}

/** Service words as project words; times the service left out fall back to `fallbackMs`. */
function convertWords(raw: Member[], speakerId: string, fallbackMs: number): TimedWord[] {
  const words: TimedWord[] = [];
  let lastMs = fallbackMs;
  for (const item of raw) {
    const startMs = finite(item.start) ?? lastMs;
    const endMs = finite(item.end) ?? startMs;
    lastMs = endMs;
    const word: Word = {
      word: typeof item.text === "string" ? item.text : "",
      startTime: startMs / 1000,
      endTime: endMs / 1000,
      confidence: finite(item.confidence) ?? 0,
      speakerId,
    };
    words.push({ word, startMs, endMs });
  }
  return words;
}

function newSpeaker(label: string): Speaker {
  return { id: newId(), label, name: label, role: "subject" };
}

function fromUtterances(utterances: Member[]): { speakers: Speaker[]; segments: Segment[] } {
  const byLabel = new Map<string, Speaker>();
  const segments: Segment[] = [];
  for (const utterance of utterances) {
    const label = speakerLabel(utterance.speaker);
    let speaker = byLabel.get(label);
    if (!speaker) {
      speaker = newSpeaker(label);
      byLabel.set(label, speaker);
    }
    const rawWords = records(utterance.words);
    const startMs = finite(utterance.start) ?? finite(rawWords[0]?.start) ?? 0;
    const words = convertWords(rawWords, speaker.id, startMs).map((t) => t.word);
    const endMs = finite(utterance.end) ?? (words.at(-1)?.endTime ?? startMs / 1000) * 1000;
    segments.push({
      id: newId(),
      speakerId: speaker.id,
      text:
        typeof utterance.text === "string" ? utterance.text : words.map((w) => w.word).join(" "),
      startTime: startMs / 1000,
      endTime: endMs / 1000,
      words,
    });
  }
  return { speakers: [...byLabel.values()], segments };
}

function segmentOf(words: Word[], speakerId: string): Segment {
  return {
    id: newId(),
    speakerId,
    text: words.map((w) => w.word).join(" "),
    startTime: (words[0] as Word).startTime,
    endTime: (words[words.length - 1] as Word).endTime,
    words,
  };
}

function fromWords(rawWords: Member[]): { speakers: Speaker[]; segments: Segment[] } {
  const speaker = newSpeaker(SINGLE_SPEAKER_LABEL);
  const timed = convertWords(rawWords, speaker.id, 0);
  const segments: Segment[] = [];
  let current: Word[] = [];
  for (let i = 0; i < timed.length; i++) {
    const { word, startMs } = timed[i] as TimedWord;
    const previous = timed[i - 1];
    // Compared in the service's milliseconds: a pause of exactly one second does not cut.
    if (previous && startMs - previous.endMs > PAUSE_MS) {
      segments.push(segmentOf(current, speaker.id));
      current = [];
    }
    current.push(word);
  }
  if (current.length > 0) segments.push(segmentOf(current, speaker.id));
  return { speakers: [speaker], segments };
}

/**
 * The transcript of a completed job. Utterances give one speaker per distinct label, in order
 * of first appearance; words alone give one speaker cut at every pause longer than a second;
 * neither gives an empty transcript. Missing or malformed members never throw.
 */
export function convertServiceTranscript(
  service: unknown,
  fileName: string,
  filePath: string,
): Transcript {
  const job = isRecord(service) ? service : {};
  const { speakers, segments } = Array.isArray(job.utterances)
    ? fromUtterances(records(job.utterances))
    : Array.isArray(job.words)
      ? fromWords(records(job.words))
      : { speakers: [], segments: [] };
  const audioSeconds = finite(job.audio_duration);
  const durationSeconds =
    audioSeconds !== undefined && audioSeconds !== 0
      ? audioSeconds
      : (segments[segments.length - 1]?.endTime ?? 0);
  return {
    id: newId(),
    sourceFileName: fileName,
    mediaFilePath: filePath,
    speakers,
    segments,
    words: segments.flatMap((s) => s.words),
    importMethod: "assemblyai",
    rawText: typeof job.text === "string" ? job.text : "",
    durationSeconds,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
  };
}
