// Captions of a rough cut: the clips' own words (from the transcript, not the model's quote) on
// the cut's timeline, as SubRip (SRT) or WebVTT. Clips sit end to end from 00:00:00 exactly as
// in the timeline and the edit decision list; a long clip is split into several cues at word
// times so that no cue holds more than two lines of 42 characters.

import type { Narrative, Transcript, Word } from "../../model/types";
import { secondsToFrames } from "../frames";
import { runSteps, type Steps } from "../steps";
import { clipMediaRange } from "../words";

export const CAPTION_LINE_LENGTH = 42;
export const CAPTION_LINES = 2;

export interface CaptionCue {
  /** Seconds on the cut's timeline. */
  start: number;
  end: number;
  lines: string[];
}

export interface CaptionOptions {
  /** Start a cue with the speaker's name where the speaker changes. */
  speakerNames: boolean;
}

// Control characters and line breaks would break a cue's block; the text is one line of words.
// eslint-disable-next-line no-control-regex -- control characters are what this finds
const CONTROL = /[\u0000-\u001f\u007f-\u009f\u2028\u2029]+/g;

function wordsOf(text: string): string[] {
  return text.replace(CONTROL, " ").split(/\s+/).filter(Boolean);
}

/** A word too long for a line is cut into line-long pieces. */
function pieces(word: string): string[] {
  const out: string[] = [];
  for (let at = 0; at < word.length; at += CAPTION_LINE_LENGTH) {
    out.push(word.slice(at, at + CAPTION_LINE_LENGTH));
  }
  return out;
}

/** The words laid out in lines of at most CAPTION_LINE_LENGTH characters. */
function wrap(words: readonly string[]): string[] {
  const lines: string[] = [];
  for (const word of words.flatMap(pieces)) {
    const last = lines.at(-1);
    if (last !== undefined && last.length + 1 + word.length <= CAPTION_LINE_LENGTH) {
      lines[lines.length - 1] = `${last} ${word}`;
    } else {
      lines.push(word);
    }
  }
  return lines;
}

interface TimedText {
  text: string;
  /** Seconds into the clip. */
  at: number;
}

/** The clip's words from its transcript, or its quote spread over it when there are none. */
function clipWords(
  words: readonly Word[] | undefined,
  range: { start: number; end: number },
  quote: string,
): TimedText[] {
  const inside = (words ?? []).filter(
    (w) => w.startTime >= range.start - 1e-6 && w.endTime <= range.end + 1e-6,
  );
  if (inside.length > 0) {
    return inside.flatMap((w) =>
      wordsOf(w.word).map((text) => ({ text, at: Math.max(0, w.startTime - range.start) })),
    );
  }
  const spoken = wordsOf(quote);
  const length = Math.max(0, range.end - range.start);
  return spoken.map((text, index) => ({ text, at: (length * index) / spoken.length }));
}

/** Groups words into cues of at most CAPTION_LINES lines, each starting at its first word. */
function cuesOfClip(words: TimedText[], prefix: string): { at: number; lines: string[] }[] {
  const cues: { at: number; words: string[] }[] = [];
  for (const word of words) {
    const current = cues.at(-1);
    const withPrefix = (list: string[]) => (cues.length === 1 && prefix ? [prefix, ...list] : list);
    if (current && wrap(withPrefix([...current.words, word.text])).length <= CAPTION_LINES) {
      current.words.push(word.text);
    } else {
      cues.push({ at: word.at, words: [word.text] });
    }
  }
  return cues.map((cue, index) => ({
    at: cue.at,
    lines: wrap(index === 0 && prefix ? [prefix, ...cue.words] : cue.words),
  }));
}

/** The cues of a narrative: one clip after the other on the cut's timeline. */
export function captionCues(
  narrative: Narrative,
  transcripts: readonly Transcript[],
  frameRate: number,
  options: CaptionOptions,
): CaptionCue[] {
  return runSteps(captionCueSteps(narrative, transcripts, frameRate, options));
}

/** The same cues, a step per clip. */
export function* captionCueSteps(
  narrative: Narrative,
  transcripts: readonly Transcript[],
  frameRate: number,
  options: CaptionOptions,
): Steps<CaptionCue[]> {
  const byId = new Map(transcripts.map((transcript) => [transcript.id, transcript]));
  const cues: CaptionCue[] = [];
  let position = 0;
  let lastSpeaker: string | null = null;
  for (const section of narrative.sections) {
    for (const clip of section.clips) {
      const transcript = byId.get(clip.transcriptId);
      const range = clipMediaRange(clip, transcript);
      // The same frames the timeline gives the clip, so captions and picture stay together.
      const frames =
        secondsToFrames(range.end, frameRate) - secondsToFrames(range.start, frameRate);
      const start = position / frameRate;
      position += Math.max(0, frames);
      const end = position / frameRate;
      const speaker = wordsOf(clip.speakerName ?? "").join(" ");
      const prefix =
        options.speakerNames && speaker !== "" && speaker !== lastSpeaker ? `${speaker}:` : "";
      lastSpeaker = speaker;
      const clipCues = cuesOfClip(clipWords(transcript?.words, range, clip.quoteText), prefix);
      clipCues.forEach((cue, index) => {
        const next = clipCues[index + 1];
        const cueStart = index === 0 ? start : Math.min(end, start + cue.at);
        const cueEnd = next ? Math.min(end, start + next.at) : end;
        if (cueEnd > cueStart) cues.push({ start: cueStart, end: cueEnd, lines: cue.lines });
      });
      yield;
    }
  }
  return cues;
}

function clock(seconds: number, separator: "," | "."): string {
  const ms = Math.max(0, Math.round(seconds * 1000));
  const pad = (value: number, width = 2) => String(value).padStart(width, "0");
  const hh = Math.floor(ms / 3_600_000);
  const mm = Math.floor(ms / 60_000) % 60;
  const ss = Math.floor(ms / 1000) % 60;
  return `${pad(hh)}:${pad(mm)}:${pad(ss)}${separator}${pad(ms % 1000, 3)}`;
}

export function writeSrt(cues: readonly CaptionCue[]): string {
  return cues
    .map(
      (cue, index) =>
        `${index + 1}\n${clock(cue.start, ",")} --> ${clock(cue.end, ",")}\n${cue.lines.join("\n")}\n`,
    )
    .join("\n");
}

/** Cue text as WebVTT reads it: "&" and "<" start markup, and "-->" ends a cue's timing. */
function vttText(line: string): string {
  return line.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll("-->", "--&gt;");
}

export function writeWebVtt(cues: readonly CaptionCue[]): string {
  const blocks = cues.map(
    (cue) =>
      `${clock(cue.start, ".")} --> ${clock(cue.end, ".")}\n${cue.lines.map(vttText).join("\n")}\n`,
  );
  return ["WEBVTT\n", ...blocks].join("\n");
}
