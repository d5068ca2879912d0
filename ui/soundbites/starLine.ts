// A found line starred in one soundbite version: the soundbite that already covers it gets the
// star, and where none does the line becomes a soundbite of its own, starred.

import type { Soundbite, SoundbiteVersion, Transcript } from "../model/types";
import { versionsOf, type StarTarget } from "./lists";

export interface StarredLine {
  speakerId: string;
  speakerName: string;
  text: string;
  startTime: number;
  endTime: number;
}

// Times written by different tools differ in the last digits.
const SLACK = 0.01;

function covers(soundbite: Soundbite, line: StarredLine): boolean {
  return soundbite.startTime <= line.startTime + SLACK && soundbite.endTime >= line.endTime - SLACK;
}

/** Where the star goes: the position of the version and, when one covers the line, the soundbite. */
export function versionIndexOf(transcript: Transcript, target: StarTarget): number {
  const versions = versionsOf(transcript);
  return target === "segment"
    ? versions.findIndex((v) => v.isSegmentBased === true)
    : transcript.activeSoundbiteVersionIndex;
}

/** The shortest soundbite of `version` that covers the line, if any. */
export function coveringSoundbite(
  version: SoundbiteVersion,
  line: StarredLine,
): Soundbite | undefined {
  let best: Soundbite | undefined;
  for (const soundbite of version.soundbites) {
    if (!covers(soundbite, line)) continue;
    if (!best || soundbite.durationSeconds < best.durationSeconds) best = soundbite;
  }
  return best;
}

export function isLineStarred(transcript: Transcript, target: StarTarget, line: StarredLine) {
  const version = versionsOf(transcript)[versionIndexOf(transcript, target)];
  const soundbite = version && coveringSoundbite(version, line);
  return soundbite !== undefined && (soundbite.userSelected || soundbite.aiSelected);
}

/** The transcript with the line starred, or undefined when it has no such version or it was. */
export function starLine(
  transcript: Transcript,
  target: StarTarget,
  line: StarredLine,
  newId: () => string,
): Transcript | undefined {
  const versions = versionsOf(transcript);
  const versionIndex = versionIndexOf(transcript, target);
  const version = versions[versionIndex];
  if (!version) return undefined;
  const covering = coveringSoundbite(version, line);
  let soundbites: Soundbite[];
  if (covering) {
    if (covering.userSelected || covering.aiSelected) return undefined;
    soundbites = version.soundbites.map((s) => (s === covering ? { ...s, userSelected: true } : s));
  } else {
    const added: Soundbite = {
      id: newId(),
      transcriptId: transcript.id,
      sourceFileName: transcript.sourceFileName,
      speakerName: line.speakerName,
      speakerId: line.speakerId,
      text: line.text,
      startTime: line.startTime,
      endTime: line.endTime,
      durationSeconds: line.endTime - line.startTime,
      aiSelected: false,
      userSelected: true,
    };
    const at = version.soundbites.findIndex((s) => s.startTime > line.startTime);
    soundbites = version.soundbites.slice();
    soundbites.splice(at < 0 ? soundbites.length : at, 0, added);
  }
  const nextVersions = versions.slice();
  nextVersions[versionIndex] = { ...version, soundbites };
  return { ...transcript, soundbiteVersions: nextVersions };
}
