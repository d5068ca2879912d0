// One section of the cut: a header that folds it, and when open its description, editorial
// rationale, clips and suggested narration.

import { useSortable } from "@dnd-kit/sortable";
import { ChevronDown, ChevronRight, Clock, GripVertical } from "lucide-react";
import { memo } from "react";
import { formatDuration } from "../../model/helpers";
import type { Section } from "../../model/types";
import { ClipList } from "./ClipList";
import { translateOf } from "./dnd";
import { sectionKey } from "./model/focus";

export interface SectionCardProps {
  section: Section;
  /** From 0. */
  position: number;
  expanded: boolean;
  rationaleShown: boolean;
  focused: boolean;
  focusedClipId: string | null;
  frameRate: number;
  onToggle(sectionId: string): void;
  onToggleRationale(sectionId: string): void;
  onFocusItem(key: string): void;
}

export const SectionCard = memo(function SectionCard({
  section,
  position,
  expanded,
  rationaleShown,
  focused,
  focusedClipId,
  frameRate,
  onToggle,
  onToggleRationale,
  onFocusItem,
}: SectionCardProps) {
  const key = sectionKey(section.id);
  const sortable = useSortable({ id: key });
  const number = position + 1;
  const classes = ["section-card"];
  if (focused) classes.push("focused");
  if (sortable.isDragging) classes.push("dragging");
  return (
    <li
      ref={sortable.setNodeRef}
      style={{ transform: translateOf(sortable.transform), transition: sortable.transition }}
      className={classes.join(" ")}
      data-focus-owner={key}
    >
      <div className="section-head" data-focus-key={key}>
        <button
          type="button"
          className="drag-handle"
          ref={sortable.setActivatorNodeRef}
          {...sortable.attributes}
          {...sortable.listeners}
          aria-label={`Drag to reorder section ${number}`}
        >
          <GripVertical size={18} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="section-toggle"
          data-focus-target
          aria-expanded={expanded}
          aria-current={focused ? "true" : undefined}
          onClick={() => {
            onFocusItem(key);
            onToggle(section.id);
          }}
        >
          {expanded ? (
            <ChevronDown size={18} aria-hidden="true" />
          ) : (
            <ChevronRight size={18} aria-hidden="true" />
          )}
          <span className="section-number mono">{String(number).padStart(2, "0")}</span>
          <span className="section-title">{section.title}</span>
          <span className="section-duration">
            <Clock size={14} aria-hidden="true" />
            <span className="mono">{formatDuration(section.durationSeconds)}</span>
          </span>
        </button>
      </div>
      {expanded && (
        <div className="section-body">
          {section.description && <p className="section-description">{section.description}</p>}
          <button
            type="button"
            className="link-button rationale-toggle"
            aria-expanded={rationaleShown}
            onClick={() => onToggleRationale(section.id)}
          >
            {rationaleShown ? "Hide" : "Show"} editorial rationale
          </button>
          {rationaleShown && <p className="section-rationale">{section.editorialRationale}</p>}
          <ClipList
            section={section}
            sectionNumber={number}
            focusedClipId={focusedClipId}
            frameRate={frameRate}
            onFocusItem={onFocusItem}
          />
          {section.narration && (
            <div className="narration-box">
              <p className="narration-head">
                Suggested Narration
                {/* A model may leave the estimate out: no duration rather than a wrong one. */}
                {Number.isFinite(section.narration.estimatedDurationSeconds) && (
                  <>
                    {" "}
                    <span className="mono">
                      ~{formatDuration(section.narration.estimatedDurationSeconds)}
                    </span>
                  </>
                )}
              </p>
              <p className="narration-text">&ldquo;{section.narration.text}&rdquo;</p>
            </div>
          )}
        </div>
      )}
    </li>
  );
});
