// The found lines, grouped by interview: speaker, time, the line with what matched marked, and
// what can be done with it here. Rows take the focus for the arrow keys; Enter on a row reads it.

import { memo } from "react";
import { speakerNames } from "../../../ai/transcriptText";
import { formatTimecode } from "../../../model/helpers";
import { markedPieces, type LineMatch, type TranscriptHits } from "../../../model/search";
import type { Segment, Transcript } from "../../../model/types";

export interface LineActions {
  read(transcript: Transcript, segment: Segment): void;
  play(transcript: Transcript, segment: Segment, speaker: string): void;
  isPlaying(segment: Segment): boolean;
  /** Absent where there is no open cut. */
  addToCut?(transcript: Transcript, segment: Segment, speaker: string): void;
  /** Absent where no soundbite version is shown; `starred` says whether the line has one. */
  star?(transcript: Transcript, segment: Segment, speaker: string): void;
  starred?(transcript: Transcript, segment: Segment): boolean;
}

function clock(seconds: number): string {
  return formatTimecode(seconds).slice(0, 8);
}

const ResultRow = memo(function ResultRow({
  transcript,
  segment,
  speaker,
  match,
  position,
  actions,
  playing,
  starred,
}: {
  transcript: Transcript;
  segment: Segment;
  speaker: string;
  match: LineMatch;
  position: number;
  actions: LineActions;
  playing: boolean;
  starred: boolean;
}) {
  const time = clock(segment.startTime);
  return (
    <li
      className="search-row"
      tabIndex={-1}
      data-search-row={position}
      aria-label={`${speaker} at ${time}: ${segment.text}`}
      onKeyDown={(event) => {
        if (event.key === "Enter" && event.target === event.currentTarget) {
          event.preventDefault();
          actions.read(transcript, segment);
        }
      }}
    >
      <div className="search-row-head">
        <span className="search-speaker">{speaker}</span>
        <span className="search-time mono">{time}</span>
      </div>
      <p className="search-text">
        {markedPieces(segment.text, match.marks).map((piece, i) =>
          piece.marked ? <mark key={i}>{piece.text}</mark> : piece.text,
        )}
      </p>
      <div className="search-row-actions">
        <button
          type="button"
          className="btn btn-sm btn-ghost"
          onClick={() => actions.read(transcript, segment)}
        >
          Read
        </button>
        <button
          type="button"
          className="btn btn-sm btn-ghost"
          aria-pressed={playing}
          onClick={() => actions.play(transcript, segment, speaker)}
        >
          {playing ? "Pause" : "Play"}
        </button>
        {actions.addToCut && (
          <button
            type="button"
            className="btn btn-sm"
            onClick={() => actions.addToCut?.(transcript, segment, speaker)}
          >
            Add to cut
          </button>
        )}
        {actions.star && (
          <button
            type="button"
            className="btn btn-sm"
            aria-pressed={starred}
            // Kept enabled once starred, so the focus stays on it (a second press changes nothing).
            onClick={() => {
              if (!starred) actions.star?.(transcript, segment, speaker);
            }}
          >
            {starred ? "Starred" : "Star"}
          </button>
        )}
      </div>
    </li>
  );
});

export function SearchResults({
  hits,
  limit,
  actions,
}: {
  hits: readonly TranscriptHits[];
  limit: number;
  actions: LineActions;
}) {
  let position = 0;
  const groups = [];
  for (const hit of hits) {
    if (position >= limit) break;
    const { transcript } = hit;
    const nameOf = speakerNames(transcript);
    const shown = hit.lines.slice(0, limit - position);
    const headingId = `search-group-${transcript.id}`;
    groups.push(
      <section key={transcript.id} className="search-group" aria-labelledby={headingId}>
        <h3 id={headingId} className="search-group-title">
          <span>{transcript.sourceFileName}</span>
          <span className="search-group-count">
            {hit.lines.length} {hit.lines.length === 1 ? "line" : "lines"}
          </span>
        </h3>
        <ul className="search-rows">
          {shown.map((match) => {
            const segment = transcript.segments[match.segment] as Segment;
            const row = (
              <ResultRow
                key={segment.id}
                transcript={transcript}
                segment={segment}
                speaker={nameOf(segment.speakerId)}
                match={match}
                position={position}
                actions={actions}
                playing={actions.isPlaying(segment)}
                starred={actions.starred?.(transcript, segment) ?? false}
              />
            );
            position++;
            return row;
          })}
        </ul>
      </section>,
    );
  }
  return <>{groups}</>;
}
