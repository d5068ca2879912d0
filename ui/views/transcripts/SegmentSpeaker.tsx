// The speaker of one reader segment, as a picker: a segment the service gave to the wrong
// person is given to another speaker of the same transcript.

import type { Speaker } from "../../model/types";
import { useAppStore } from "../../store";

export function SegmentSpeaker({
  transcriptId,
  segmentId,
  speakerId,
  speakers,
  name,
  at,
}: {
  transcriptId: string;
  segmentId: string;
  speakerId: string;
  speakers: readonly Speaker[];
  /** The name shown, "Unknown" for an id the transcript does not list. */
  name: string;
  /** The segment's start as the reader shows it. */
  at: string;
}) {
  const setSegmentSpeaker = useAppStore((s) => s.setSegmentSpeaker);
  const known = speakers.some((s) => s.id === speakerId);
  return (
    <select
      className="reader-speaker segment-speaker"
      aria-label={`Speaker of the segment at ${at}`}
      value={speakerId}
      onChange={(e) => setSegmentSpeaker(transcriptId, segmentId, e.target.value)}
    >
      {!known && <option value={speakerId}>{name}</option>}
      {speakers.map((speaker) => (
        <option key={speaker.id} value={speaker.id}>
          {speaker.name}
        </option>
      ))}
    </select>
  );
}
