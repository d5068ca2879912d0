// Transcripts of the current project: adding and removing them, their media, their speakers
// and the editor's corrections of their text.

import { restoreTranscriptIn } from "../../model/removal";
import {
  applySpeakerToAllIn,
  cleanSpeakerName,
  mergeSpeakersIn,
  renameSpeakerIn,
  setSegmentSpeakerIn,
  setSpeakerExcludedIn,
  setSpeakerRoleIn,
  type NameCheck,
  type SpeakerRole,
} from "../../model/speakers";
import type { MediaFacts, Segment, Transcript } from "../../model/types";
import { correctSegment, withSegment } from "../../transcription/wordAlignment";
import type { SliceTools } from "./changes";

export interface TranscriptsActions {
  addTranscript(transcript: Transcript): void;
  removeTranscript(transcriptId: string): void;
  /** Keeps what probing a transcript's media file found out. */
  setTranscriptMediaFacts(transcriptId: string, facts: MediaFacts): void;
  /** Links a media file to a transcript that had none (or another), with its facts if known. */
  linkTranscriptMedia(transcriptId: string, mediaFilePath: string, facts?: MediaFacts): void;
  /** Puts a removed transcript back at its place, exactly as it was. */
  restoreTranscript(transcript: Transcript, index: number): void;
  /** Refused (with the message) when the cleaned name is empty; the old name then stays. */
  renameSpeaker(transcriptId: string, speakerId: string, name: string): NameCheck;
  setSpeakerRole(transcriptId: string, speakerId: string, role: SpeakerRole): void;
  setSpeakerExcluded(transcriptId: string, speakerId: string, excluded: boolean): void;
  /** Copies the speaker's name, role and leave-out to the same label in every transcript. */
  applySpeakerToAll(transcriptId: string, speakerId: string): void;
  mergeSpeakers(transcriptId: string, fromSpeakerId: string, intoSpeakerId: string): void;
  setSegmentSpeaker(transcriptId: string, segmentId: string, speakerId: string): void;
  /**
   * Corrects a segment's text, its words keeping their timings. Answers the message of a
   * refusal (a correction that leaves no words), or null.
   */
  correctSegmentText(transcriptId: string, segmentId: string, text: string): string | null;
  /** Puts back a segment record as it was before a correction (the reader's undo). */
  restoreSegment(transcriptId: string, segment: Segment): void;
}

export function createTranscriptsSlice({
  changeCurrent,
  changeTranscript,
}: SliceTools): TranscriptsActions {
  return {
    addTranscript: (transcript) =>
      changeCurrent((p) => ({ ...p, transcripts: [...p.transcripts, transcript] })),
    removeTranscript: (transcriptId) =>
      changeCurrent((p) =>
        p.transcripts.some((t) => t.id === transcriptId)
          ? { ...p, transcripts: p.transcripts.filter((t) => t.id !== transcriptId) }
          : undefined,
      ),
    setTranscriptMediaFacts: (transcriptId, facts) =>
      changeTranscript(transcriptId, (t) => ({ ...t, mediaFacts: facts })),
    linkTranscriptMedia: (transcriptId, mediaFilePath, facts) =>
      changeTranscript(transcriptId, (t) => {
        // Facts of the file it pointed at before would describe the wrong media.
        const { mediaFacts: _previous, ...rest } = t;
        return { ...rest, mediaFilePath, ...(facts ? { mediaFacts: facts } : {}) };
      }),
    restoreTranscript: (transcript, index) =>
      changeCurrent((p) => restoreTranscriptIn(p, transcript, index)),

    renameSpeaker: (transcriptId, speakerId, name) => {
      const cleaned = cleanSpeakerName(name);
      if (cleaned.ok)
        changeCurrent((p) => renameSpeakerIn(p, transcriptId, speakerId, cleaned.name));
      return cleaned;
    },
    setSpeakerRole: (transcriptId, speakerId, role) =>
      changeCurrent((p) => setSpeakerRoleIn(p, transcriptId, speakerId, role)),
    setSpeakerExcluded: (transcriptId, speakerId, excluded) =>
      changeCurrent((p) => setSpeakerExcludedIn(p, transcriptId, speakerId, excluded)),
    applySpeakerToAll: (transcriptId, speakerId) =>
      changeCurrent((p) => applySpeakerToAllIn(p, transcriptId, speakerId)),
    mergeSpeakers: (transcriptId, fromSpeakerId, intoSpeakerId) =>
      changeCurrent((p) => mergeSpeakersIn(p, transcriptId, fromSpeakerId, intoSpeakerId)),
    setSegmentSpeaker: (transcriptId, segmentId, speakerId) =>
      changeCurrent((p) => setSegmentSpeakerIn(p, transcriptId, segmentId, speakerId)),

    correctSegmentText: (transcriptId, segmentId, text) => {
      let refusal: string | null = null;
      changeTranscript(transcriptId, (t) => {
        const segment = t.segments.find((s) => s.id === segmentId);
        if (!segment) return undefined;
        const outcome = correctSegment(segment, text);
        if (!outcome.ok) {
          refusal = outcome.message;
          return undefined;
        }
        const changed = withSegment(t, outcome.segment);
        return changed === t ? undefined : changed;
      });
      return refusal;
    },
    restoreSegment: (transcriptId, segment) =>
      changeTranscript(transcriptId, (t) => {
        const changed = withSegment(t, segment);
        return changed === t ? undefined : changed;
      }),
  };
}
