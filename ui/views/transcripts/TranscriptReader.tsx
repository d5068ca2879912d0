// A transcript read segment by segment, each with a play control for its range of the media.
// Rows take the focus (Tab, or a click), and Space plays or pauses the focused one.

import { memo } from "react";
import { speakerNames } from "../../ai/transcriptText";
import type { Segment, Transcript } from "../../model/types";
import type { PlayRequest } from "../../playback/model/media";
import { PlayButton } from "../shared/playback/PlayButton";
import { spaceToggles, type Playback } from "../shared/playback/usePlayback";
import { formatTimecode } from "../../model/helpers";

function clock(seconds: number): string {
  return formatTimecode(seconds).slice(0, 8);
}

function requestOf(transcript: Transcript, segment: Segment, speaker: string): PlayRequest {
  return {
    key: segment.id,
    mediaFilePath: transcript.mediaFilePath,
    startTime: segment.startTime,
    endTime: segment.endTime,
    title: `${speaker}: ${segment.text}`,
  };
}

const SegmentRow = memo(function SegmentRow({
  request,
  speaker,
  segment,
  playback,
  playing,
}: {
  request: PlayRequest;
  speaker: string;
  segment: Segment;
  playback: Pick<Playback, "toggle" | "isPlaying">;
  playing: boolean;
}) {
  return (
    <li
      className={`reader-segment ${playing ? "reader-segment-playing" : ""}`}
      tabIndex={0}
      data-segment-id={segment.id}
      aria-label={`${speaker} at ${clock(segment.startTime)}: ${segment.text}`}
      onKeyDown={spaceToggles(playback, request)}
    >
      <PlayButton
        playback={playback}
        request={request}
        label={`segment at ${clock(segment.startTime)}`}
      />
      <span className="reader-time mono">{clock(segment.startTime)}</span>
      <span className="reader-speaker">{speaker}</span>
      <span className="reader-text">{segment.text}</span>
    </li>
  );
});

export function TranscriptReader({
  transcript,
  playback,
}: {
  transcript: Transcript;
  playback: Playback;
}) {
  const nameOf = speakerNames(transcript);
  const playingKey = playback.status === "playing" ? playback.request?.key : undefined;
  return (
    <ol className="transcript-reader" aria-label={`Transcript of ${transcript.sourceFileName}`}>
      {transcript.segments.map((segment) => {
        const speaker = nameOf(segment.speakerId);
        return (
          <SegmentRow
            key={segment.id}
            request={requestOf(transcript, segment, speaker)}
            speaker={speaker}
            segment={segment}
            playback={playback}
            playing={playingKey === segment.id}
          />
        );
      })}
    </ol>
  );
}
