// A transcript read segment by segment, each with a play control for its range of the media.
// Rows take the focus (Tab, or a click), and Space plays or pauses the focused one. A segment's
// text can be corrected in place; "Undo" (or Ctrl+Z in the reader) takes back the last one.

import { Undo2 } from "lucide-react";
import { memo, type FocusEvent, type KeyboardEvent } from "react";
import { Button } from "../../components";
import { speakerNames } from "../../ai/transcriptText";
import type { Segment, Speaker, Transcript } from "../../model/types";
import { cutAhead } from "../../playback/effects/cutAhead";
import { aheadOf } from "../../playback/model/ahead";
import type { PlayRequest } from "../../playback/model/media";
import { PlayButton } from "../shared/playback/PlayButton";
import { spaceToggles, type Playback } from "../shared/playback/usePlayback";
import { formatTimecode } from "../../model/helpers";
import { SpeakerEditor } from "../shared/speakers/SpeakerEditor";
import { SegmentSpeaker } from "./SegmentSpeaker";
import { SegmentText } from "./SegmentText";
import { useCorrections } from "./useCorrections";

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
  onCorrect,
  transcriptId,
  speakers,
}: {
  request: PlayRequest;
  speaker: string;
  segment: Segment;
  transcriptId: string;
  speakers: readonly Speaker[];
  playback: Pick<Playback, "toggle" | "isPlaying">;
  playing: boolean;
  onCorrect(segmentId: string, text: string): string | null;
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
      <SegmentSpeaker
        transcriptId={transcriptId}
        segmentId={segment.id}
        speakerId={segment.speakerId}
        speakers={speakers}
        name={speaker}
        at={clock(segment.startTime)}
      />
      <SegmentText
        segmentId={segment.id}
        text={segment.text}
        corrected={segment.corrected === true}
        where={`segment at ${clock(segment.startTime)}`}
        onCorrect={onCorrect}
      />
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
  const corrections = useCorrections(transcript.id);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // A text field keeps its own undo of what is being typed.
    const target = event.target as HTMLElement;
    if (target.closest("textarea, input, select, [contenteditable]")) return;
    if ((event.ctrlKey || event.metaKey) && !event.shiftKey && event.key.toLowerCase() === "z") {
      event.preventDefault();
      corrections.undo();
    }
  };
  // A row (or its play button) taking the focus has its range and its neighbours' cut ahead.
  const onFocus = (event: FocusEvent<HTMLOListElement>) => {
    const row = (event.target as HTMLElement).closest<HTMLElement>("li.reader-segment");
    const id = row?.dataset.segmentId;
    const index = transcript.segments.findIndex((segment) => segment.id === id);
    if (index < 0) return;
    const segments = transcript.segments;
    const requestAt = (at: number) => {
      const segment = segments[at];
      return segment && requestOf(transcript, segment, nameOf(segment.speakerId));
    };
    void cutAhead(aheadOf(requestAt, index));
  };
  return (
    <div className="reader-frame" onKeyDown={onKeyDown}>
      <SpeakerEditor transcript={transcript} />
      <div
        className="reader-toolbar"
        role="toolbar"
        aria-label={`Corrections of ${transcript.sourceFileName}`}
      >
        <Button
          size="sm"
          icon={<Undo2 size={14} aria-hidden="true" />}
          disabled={!corrections.canUndo}
          aria-keyshortcuts="Control+Z"
          onClick={corrections.undo}
        >
          Undo
        </Button>
        <span className="reader-notice text-secondary" role="status">
          {corrections.notice}
        </span>
      </div>
      <ol
        className="transcript-reader"
        aria-label={`Transcript of ${transcript.sourceFileName}`}
        onFocus={onFocus}
      >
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
              onCorrect={corrections.correct}
              transcriptId={transcript.id}
              speakers={transcript.speakers}
            />
          );
        })}
      </ol>
    </div>
  );
}
