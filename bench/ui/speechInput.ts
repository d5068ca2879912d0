// Inputs of the transcript readers made from the synthetic interviews of ../ui/generate.ts:
// the speech service's answer for the interview (utterances with words, milliseconds) and the
// same interview as a SubRip file (one cue per segment).

import type { Transcript } from "../../ui/model/types";

function srtTime(seconds: number): string {
  const ms = Math.round(seconds * 1000);
  const pad = (n: number, width = 2) => String(n).padStart(width, "0");
  const h = Math.floor(ms / 3600000);
  const m = Math.floor((ms % 3600000) / 60000);
  const s = Math.floor((ms % 60000) / 1000);
  return `${pad(h)}:${pad(m)}:${pad(s)},${pad(ms % 1000, 3)}`;
}

/** The service's transcript object for one or more transcripts played one after the other. */
export function serviceAnswer(
  transcripts: Transcript[],
): Record<string, unknown> {
  const utterances: Record<string, unknown>[] = [];
  const allWords: Record<string, unknown>[] = [];
  let offset = 0;
  for (const t of transcripts) {
    const label = new Map(
      t.speakers.map((s, i) => [s.id, "ABCDEFGH"[i] ?? "Z"]),
    );
    for (const segment of t.segments) {
      const speaker = label.get(segment.speakerId);
      const words = segment.words.map((w) => ({
        text: w.word,
        start: Math.round((offset + w.startTime) * 1000),
        end: Math.round((offset + w.endTime) * 1000),
        confidence: w.confidence,
        speaker,
      }));
      allWords.push(...words);
      utterances.push({
        confidence: 0.9,
        end: Math.round((offset + segment.endTime) * 1000),
        speaker,
        start: Math.round((offset + segment.startTime) * 1000),
        text: segment.text,
        words,
      });
    }
    offset += t.durationSeconds;
  }
  return {
    id: "5551722-f677-48a6-9287-39c0aafd9ac1",
    status: "completed",
    text: utterances.map((u) => u.text).join(" "),
    words: allWords,
    utterances,
    audio_duration: Math.round(offset),
  };
}

/** The same interviews as one SubRip file with CR LF line ends, one cue per segment. */
export function srtText(transcripts: Transcript[]): string {
  const cues: string[] = [];
  let offset = 0;
  for (const t of transcripts) {
    for (const s of t.segments) {
      const timing = `${srtTime(offset + s.startTime)} --> ${srtTime(offset + s.endTime)}`;
      cues.push(`${cues.length + 1}\r\n${timing}\r\n${s.text}\r\n`);
    }
    offset += t.durationSeconds;
  }
  return cues.join("\r\n");
}
