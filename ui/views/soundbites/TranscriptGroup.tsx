// The soundbites of one transcript under a header that folds them away.

import { ChevronDown, ChevronRight } from "lucide-react";
import { memo, useMemo } from "react";
import { formatDuration } from "../../model/helpers";
import type { Soundbite, Theme, Transcript } from "../../model/types";
import { filterSoundbites, groupShown, type SoundbiteFilter } from "../../soundbites/lists";
import { themesOf, type ThemeTest } from "../../soundbites/themes";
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
  /** How many of its rows to draw for now (the rest follow as the list is drawn). */
  limit: number;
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
  limit,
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
            {listed.slice(0, limit).map((soundbite, index) => (
              <SoundbiteRow
                key={soundbite.id}
                soundbite={soundbite}
                transcriptId={transcriptId}
                focused={soundbite.id === focusedId}
                position={offset + index}
                themes={themesById.get(soundbite.id)}
                onToggle={onToggleStar}
                onFocusRow={onFocusRow}
                extra={soundbiteTools(transcriptId, soundbite)}
              />
            ))}
          </ul>
        </GroupTranscriptContext.Provider>
      )}
    </section>
  );
}

export const TranscriptGroup = memo(TranscriptGroupView);
