// The segment-based version: the transcript's own utterances as soundbites, made without a model.

import { newId, nowTimestamp } from "../../model/helpers";
import type { Soundbite, SoundbiteVersion, Transcript } from "../../model/types";
import { isLeftOut } from "../speakers";
import { speakerNames } from "../transcriptText";

export const SEGMENT_VERSION_LABEL = "Original Segments";

export function makeSegmentVersion(
  transcript: Transcript,
  createdAt: string = nowTimestamp(),
): SoundbiteVersion {
  const leftOut = new Set(transcript.speakers.filter(isLeftOut).map((speaker) => speaker.id));
  const nameOf = speakerNames(transcript);
  const soundbites: Soundbite[] = [];
  for (const segment of transcript.segments) {
    if (leftOut.has(segment.speakerId)) continue;
    soundbites.push({
      id: newId(),
      transcriptId: transcript.id,
      sourceFileName: transcript.sourceFileName,
      speakerName: nameOf(segment.speakerId),
      speakerId: segment.speakerId,
      text: segment.text,
      startTime: segment.startTime,
      endTime: segment.endTime,
      durationSeconds: segment.endTime - segment.startTime,
      aiSelected: false,
      userSelected: false,
    });
  }
  return {
    id: newId(),
    label: SEGMENT_VERSION_LABEL,
    soundbites,
    createdAt,
    isSegmentBased: true,
    durationRange: null,
  };
}
