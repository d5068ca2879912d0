// One clip of a section: what is said, by whom, from which file and where.

import { useSortable } from "@dnd-kit/sortable";
import { GripVertical, Star } from "lucide-react";
import { memo, type ReactNode } from "react";
import { formatDuration, formatTimecode } from "../../model/helpers";
import type { Clip } from "../../model/types";
import { translateOf } from "./dnd";

export interface ClipRowProps {
  clip: Clip;
  /** "2.3": the section's and the clip's positions, both from 1. */
  label: string;
  focusKey: string;
  focused: boolean;
  frameRate: number;
  onFocusItem(key: string): void;
  /** Room in the row's top line for per-clip controls (a quote check, playback). */
  extra?: ReactNode;
}

/**
 * What the row shows, drawn again only when the clip or its label changes: the drag library
 * redraws every sortable row when the lists around it change, and that should cost little.
 */
const ClipDetails = memo(function ClipDetails({
  clip,
  label,
  frameRate,
  extra,
}: Pick<ClipRowProps, "clip" | "label" | "frameRate" | "extra">) {
  return (
    <div className="clip-body">
      <div className="clip-meta">
        <span className="clip-label mono">{label}</span>
        <span className="clip-speaker">{clip.speakerName}</span>
        <span className="clip-file mono">{clip.sourceFileName}</span>
        {clip.highlighted && (
          <span className="clip-star" role="img" aria-label="Highlighted clip">
            <Star size={14} fill="currentColor" aria-hidden="true" />
          </span>
        )}
        {extra}
      </div>
      <p className="clip-quote">&ldquo;{clip.quoteText}&rdquo;</p>
      <p className="clip-times mono">
        {formatTimecode(clip.startTime, frameRate)} → {formatTimecode(clip.endTime, frameRate)}
        <span className="clip-duration">{formatDuration(clip.durationSeconds)}</span>
      </p>
      {clip.rationale ? <p className="clip-rationale">→ {clip.rationale}</p> : null}
    </div>
  );
});

export const ClipRow = memo(function ClipRow({
  clip,
  label,
  focusKey,
  focused,
  frameRate,
  onFocusItem,
  extra,
}: ClipRowProps) {
  const sortable = useSortable({ id: focusKey });
  const style = {
    transform: translateOf(sortable.transform),
    transition: sortable.transition,
  };
  const classes = ["clip-row"];
  if (focused) classes.push("focused");
  if (sortable.isDragging) classes.push("dragging");
  return (
    <li
      ref={sortable.setNodeRef}
      style={style}
      className={classes.join(" ")}
      data-focus-key={focusKey}
      tabIndex={-1}
      aria-current={focused ? "true" : undefined}
      onClick={() => onFocusItem(focusKey)}
    >
      <button
        type="button"
        className="drag-handle"
        ref={sortable.setActivatorNodeRef}
        {...sortable.attributes}
        {...sortable.listeners}
        aria-label={`Drag to reorder clip ${label}`}
      >
        <GripVertical size={16} aria-hidden="true" />
      </button>
      <ClipDetails clip={clip} label={label} frameRate={frameRate} extra={extra} />
    </li>
  );
});
