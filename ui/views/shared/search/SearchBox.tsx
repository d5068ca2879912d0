// The search field of the header: every line of every interview of the open project. Ctrl+F
// (or "/" outside a text field) goes to it; arrows walk the results, Enter reads the line,
// Escape closes them.

import { Search } from "lucide-react";
import { useCallback, useEffect, useId, useMemo, useRef, useState } from "react";
import type { Query } from "../../../model/search";
import { warmSearchIndexes } from "../../../model/search/effects/projectSearch";
import type { Segment, Transcript } from "../../../model/types";
import { selectCurrentProject, useAppStore } from "../../../store";
import { PlayerPanel } from "../playback/PlayerPanel";
import { usePlayback } from "../playback/usePlayback";
import { typesText } from "../useListKeyboard";
import { addLineToCut, lineStarred, playRequestOf, readLine, starLineNow } from "./lineActions";
import { SearchResults, type LineActions } from "./SearchResults";
import { useSearchTargets } from "./searchTargets";
import { useTranscriptSearch } from "./useTranscriptSearch";
import "./search.css";

const PAGE = 100;

function countLine(lines: number, groups: number, done: boolean): string {
  if (!done && lines === 0) return "Searching…";
  const found =
    lines === 0
      ? "No lines found"
      : `${lines} ${lines === 1 ? "line" : "lines"} in ${groups} ${groups === 1 ? "interview" : "interviews"}`;
  return done ? found : `${found}, searching…`;
}

function useShortcuts(focusField: () => void) {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const ctrlF =
        (event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "f";
      const slash =
        event.key === "/" &&
        !event.ctrlKey &&
        !event.metaKey &&
        !event.altKey &&
        !typesText(event.target);
      if (!ctrlF && !slash) return;
      event.preventDefault();
      event.stopPropagation();
      focusField();
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [focusField]);
}

function rowsOf(container: HTMLElement | null): HTMLElement[] {
  return container ? Array.from(container.querySelectorAll<HTMLElement>("[data-search-row]")) : [];
}

export function SearchBox() {
  const transcripts = useAppStore((s) => selectCurrentProject(s)?.transcripts);
  const view = useAppStore((s) => s.currentView);
  const cut = useSearchTargets((t) => (view === "narrative" ? t.cut : null));
  const star = useSearchTargets((t) => (view === "soundbites" ? t.star : null));
  const [text, setText] = useState("");
  const [open, setOpen] = useState(false);
  const [limit, setLimit] = useState(PAGE);
  const [notice, setNotice] = useState("");
  const field = useRef<HTMLInputElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const panelId = useId();
  const countId = useId();
  const playback = usePlayback();
  const { query, progress, stale } = useTranscriptSearch(transcripts, text);
  const lines = progress.hits.reduce((sum, hit) => sum + hit.lines.length, 0);

  const focusField = useCallback(() => {
    field.current?.focus();
    field.current?.select();
    setOpen(true);
  }, []);
  useShortcuts(focusField);

  // Indexes are made when the editor comes to the field, not while the views first draw.
  const warm = useRef<(() => void) | null>(null);
  useEffect(() => () => warm.current?.(), []);
  const onFocus = () => {
    setOpen(true);
    warm.current?.();
    warm.current = transcripts ? warmSearchIndexes(transcripts) : null;
  };

  const { stop } = playback;
  const close = useCallback(
    (refocus: boolean) => {
      setOpen(false);
      stop();
      if (refocus) field.current?.focus();
    },
    [stop],
  );

  const queryRef = useRef<Query>(query);
  useEffect(() => {
    queryRef.current = query;
  }, [query]);
  const actions = useMemo<LineActions>(() => {
    const base: LineActions = {
      read: (transcript, segment) => {
        close(false);
        readLine(transcript, segment);
      },
      play: (transcript, segment, speaker) =>
        playback.toggle(playRequestOf(transcript, segment, speaker)),
      isPlaying: () => false,
    };
    if (cut) {
      base.addToCut = (transcript: Transcript, segment: Segment, speaker: string) => {
        const title = addLineToCut(transcript, segment, speaker, queryRef.current);
        setNotice(title === null ? "The cut has no section to add to." : `Added to "${title}".`);
      };
    }
    if (star) {
      base.star = (transcript: Transcript, segment: Segment, speaker: string) => {
        if (starLineNow(transcript, segment, speaker, queryRef.current)) setNotice("Starred.");
      };
      base.starred = (transcript: Transcript, segment: Segment) =>
        lineStarred(transcript, segment, queryRef.current);
    }
    return base;
  }, [cut, star, close, playback]);
  const playingKey = playback.status === "playing" ? playback.request?.key : undefined;
  const shownActions = useMemo<LineActions>(
    () => ({
      ...actions,
      isPlaying: (segment) => playingKey?.endsWith(`/${segment.id}`) === true,
    }),
    [actions, playingKey],
  );

  const onKeyDown = (event: React.KeyboardEvent) => {
    // The views' own document keys must not act on what is done here.
    event.stopPropagation();
    const rows = rowsOf(panel.current);
    const at = rows.findIndex((row) => row.contains(document.activeElement));
    if (event.key === "Escape") {
      event.preventDefault();
      if (open) close(true);
      else setText("");
      return;
    }
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    if (!open) setOpen(true);
    const next = event.key === "ArrowDown" ? Math.min(at + 1, rows.length - 1) : at - 1;
    if (next < 0) field.current?.focus();
    else rows[next]?.focus();
    rows[next]?.scrollIntoView({ block: "nearest" });
  };

  const onBlur = (event: React.FocusEvent) => {
    const to = event.relatedTarget;
    if (to instanceof Node && box.current?.contains(to)) return;
    // A click inside the panel on something that takes no focus keeps it open too.
    if (to === null && box.current?.matches(":hover")) return;
    setOpen(false);
  };

  const shown = open && query.terms.length > 0;
  return (
    <div className="search-box" ref={box} onKeyDown={onKeyDown} onBlur={onBlur}>
      <label className="search-field">
        <Search size={15} aria-hidden="true" />
        <input
          ref={field}
          type="search"
          // A field whose results open below it: expanded and collapsed, as screen readers say.
          role="combobox"
          placeholder="Search transcripts"
          aria-label="Search transcripts"
          aria-controls={panelId}
          aria-expanded={shown}
          aria-describedby={shown ? countId : undefined}
          aria-keyshortcuts="Control+F /"
          value={text}
          onFocus={onFocus}
          onChange={(event) => {
            setText(event.target.value);
            setLimit(PAGE);
            setNotice("");
            setOpen(true);
          }}
        />
      </label>
      <div
        id={panelId}
        ref={panel}
        className={stale ? "search-panel search-stale" : "search-panel"}
        role="region"
        aria-label="Search results"
        aria-busy={!progress.done}
        hidden={!shown}
      >
        <p id={countId} className="search-count" role="status" aria-live="polite">
          {shown ? countLine(lines, progress.hits.length, progress.done) : ""}
        </p>
        {notice !== "" && (
          <p className="search-notice" role="status">
            {notice}
          </p>
        )}
        {shown && <SearchResults hits={progress.hits} limit={limit} actions={shownActions} />}
        {shown && lines > limit && (
          <button type="button" className="btn btn-sm" onClick={() => setLimit(limit + PAGE)}>
            Show {Math.min(PAGE, lines - limit)} more
          </button>
        )}
        <PlayerPanel playback={playback} />
      </div>
    </div>
  );
}
