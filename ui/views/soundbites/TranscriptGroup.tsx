// The soundbites of one transcript under a header that folds them away.

import { ChevronDown, ChevronRight } from "lucide-react";
import { memo, useMemo } from "react";
import { formatDuration } from "../../model/helpers";
import type { Soundbite, Theme, Transcript } from "../../model/types";
import { filterSoundbites, groupShown, type SoundbiteFilter } from "../../soundbites/lists";
import { themesOf, type ThemeTest } from "../../soundbites/themes";
import { piecesOf } from "../shared/model/rowWindow";
import { SoundbiteRow } from "./SoundbiteRow";
import { GroupTranscriptContext, soundbiteTools } from "./SoundbiteTools";

export interface TranscriptGroupProps {
  transcript: Transcript;
  /** The transcript's soundbites on the current tab, before filtering. */
  soundbites: readonly Soundbite[];
  filter: SoundbiteFilter;
  /** The theme grouping in use (chips on each row) and the theme filter's test. */
  themes: readonly Theme[];
  inTheme: ThemeTest;
  themed: boolean;
  expanded: boolean;
  /** The visible-list position of the group's first row. */
  offset: number;
  /** The drawn window's part of the group, [drawnFrom, drawnTo) in list positions. */
  drawnFrom: number;
  drawnTo: number;
  /** A position drawn outside the window (the focused row), else -1. */
  pinned: number;
  /** The height standing for the undrawn positions [from, to). */
  spacerHeight(from: number, to: number): number;
  /** The focused soundbite's id when it is one of this group's, else null. */
  focusedId: string | null;
  onToggleExpanded(transcriptId: string): void;
  onToggleStar(transcriptId: string, soundbiteId: string): void;
  onFocusRow(position: number): void;
}

function TranscriptGroupView({
  transcript,
  soundbites,
  filter,
  themes,
  inTheme,
  themed,
  expanded,
  offset,
  drawnFrom,
  drawnTo,
  pinned,
  spacerHeight,
  focusedId,
  onToggleExpanded,
  onToggleStar,
  onFocusRow,
}: TranscriptGroupProps) {
  const { id: transcriptId, sourceFileName, durationSeconds } = transcript;
  const listed = useMemo(
    () => filterSoundbites(soundbites, filter).filter((s) => inTheme(transcriptId, s)),
    [soundbites, filter, inTheme, transcriptId],
  );
  // One list per soundbite, kept while the themes stay, so the memoised rows stay drawn.
  const themesById = useMemo(
    () => new Map(soundbites.map((s) => [s.id, themesOf(transcriptId, s, themes)])),
    [soundbites, themes, transcriptId],
  );
  if (!groupShown(listed.length, filter, themed)) return null;
  const Chevron = expanded ? ChevronDown : ChevronRight;
  const listId = `soundbites-of-${transcriptId}`;
  return (
    <section className="soundbite-group">
      <button
        type="button"
        className="group-header"
        aria-expanded={expanded}
        aria-controls={expanded ? listId : undefined}
        onClick={() => onToggleExpanded(transcriptId)}
      >
        <Chevron size={16} aria-hidden="true" />
        <span className="group-name">{sourceFileName}</span>
        <span className="group-count">
          {listed.length} {listed.length === 1 ? "clip" : "clips"}
        </span>
        <span className="group-duration mono">{formatDuration(durationSeconds)}</span>
      </button>
      {expanded && (
        <GroupTranscriptContext.Provider value={transcript}>
          <ul className="soundbite-list" id={listId}>
            {piecesOf(
              offset,
              offset + listed.length,
              { start: drawnFrom, end: drawnTo },
              pinned,
            ).map(({ kind, from, to }) =>
              kind === "gap" ? (
                <li
                  key={`gap-${from}`}
                  className="soundbite-spacer"
                  aria-hidden="true"
                  data-from={from}
                  data-count={to - from}
                  style={{ height: spacerHeight(from, to) }}
                />
              ) : (
                listed
                  .slice(from - offset, to - offset)
                  .map((soundbite, index) => (
                    <SoundbiteRow
                      key={soundbite.id}
                      soundbite={soundbite}
                      transcriptId={transcriptId}
                      focused={soundbite.id === focusedId}
                      position={from + index}
                      posInSet={from - offset + index + 1}
                      setSize={listed.length}
                      themes={themesById.get(soundbite.id)}
                      onToggle={onToggleStar}
                      onFocusRow={onFocusRow}
                      extra={soundbiteTools(transcriptId, soundbite)}
                    />
                  ))
              ),
            )}
          </ul>
        </GroupTranscriptContext.Provider>
      )}
    </section>
  );
}

export const TranscriptGroup = memo(TranscriptGroupView);
