// One soundbite of the list: its star, who says it, the quote and its times. Rows are memoised:
// a star toggle or a focus move redraws only the rows it changed, even with thousands listed.

import { Clock, Star } from "lucide-react";
import { memo, useEffect, useRef, useState, type ReactNode } from "react";
import { formatDuration } from "../../model/helpers";
import type { Soundbite } from "../../model/types";
import { starButtonLabels, starState } from "../../soundbites/lists";

export interface SoundbiteRowProps {
  soundbite: Soundbite;
  /** The transcript whose version lists this soundbite. */
  transcriptId: string;
  focused: boolean;
  /** The row's place in the list the keyboard moves over. */
  position: number;
  /** Its place among its group's rows and their number, for screen readers: not all are drawn. */
  posInSet?: number;
  setSize?: number;
  onToggle(transcriptId: string, soundbiteId: string): void;
  /** A click on the row (not on its buttons) makes it the keyboard's row. */
  onFocusRow?(position: number): void;
  /** Further controls for the row's header line (a play button, a quote check). */
  extra?: ReactNode;
  /** The names of the themes in use that the soundbite falls under. */
  themes?: readonly string[] | undefined;
}

export function rowDomId(position: number): string {
  return `soundbite-row-${position}`;
}

const seconds = (value: number) => `${value.toFixed(1)}s`;

function SoundbiteRowView({
  soundbite,
  transcriptId,
  focused,
  position,
  posInSet,
  setSize,
  onToggle,
  onFocusRow,
  extra,
  themes,
}: SoundbiteRowProps) {
  const state = starState(soundbite);
  const [showWhy, setShowWhy] = useState(false);
  const row = useRef<HTMLLIElement>(null);
  const why = soundbite.aiSelected && soundbite.rationale ? soundbite.rationale : undefined;

  useEffect(() => {
    if (focused) row.current?.scrollIntoView?.({ block: "nearest" });
  }, [focused]);

  return (
    <li
      ref={row}
      id={rowDomId(position)}
      data-from={position}
      aria-posinset={posInSet}
      aria-setsize={setSize}
      className={`soundbite-row star-${state}${focused ? " focused" : ""}`}
      aria-current={focused || undefined}
      onClick={(event) => {
        if (!(event.target as HTMLElement).closest("button")) onFocusRow?.(position);
      }}
    >
      <button
        type="button"
        className="star-button"
        aria-label={starButtonLabels[state]}
        onClick={() => onToggle(transcriptId, soundbite.id)}
      >
        <Star size={18} aria-hidden="true" fill={state === "none" ? "none" : "currentColor"} />
      </button>
      <div className="soundbite-body">
        <div className="soundbite-head">
          <span className="soundbite-speaker">{soundbite.speakerName}</span>
          <span className="soundbite-file mono">{soundbite.sourceFileName}</span>
          {state === "ai" && <span className="ai-pick-badge">AI Pick</span>}
          {extra}
        </div>
        <p className="soundbite-text">“{soundbite.text}”</p>
        {themes !== undefined && themes.length > 0 && (
          <ul className="soundbite-themes" aria-label="Themes">
            {themes.map((name) => (
              <li key={name} className="chip theme-chip">
                {name}
              </li>
            ))}
          </ul>
        )}
        <div className="soundbite-times">
          <Clock size={13} aria-hidden="true" />
          <span className="mono">
            {seconds(soundbite.startTime)} — {seconds(soundbite.endTime)}
          </span>
          <span className="mono">{formatDuration(soundbite.durationSeconds)}</span>
          {why !== undefined && (
            <button
              type="button"
              className="link-button why-button"
              aria-expanded={showWhy}
              onClick={() => setShowWhy((shown) => !shown)}
            >
              {showWhy ? "Hide" : "Why AI picked this"}
            </button>
          )}
        </div>
        {why !== undefined && showWhy && <p className="soundbite-why">{why}</p>}
      </div>
    </li>
  );
}

export const SoundbiteRow = memo(SoundbiteRowView);
