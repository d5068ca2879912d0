// The clips of one section, sortable among themselves only: the list is its own sortable
// group within the view's drag context, and a clip never lands in another section.

import { SortableContext, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { memo, useMemo } from "react";
import type { Section } from "../../model/types";
import { ClipRow } from "./ClipRow";
import { ClipTools } from "./ClipTools";
import { clipKey } from "./model/focus";

export interface ClipListProps {
  section: Section;
  /** From 1. */
  sectionNumber: number;
  focusedClipId: string | null;
  frameRate: number;
  onFocusItem(key: string): void;
}

export const ClipList = memo(function ClipList({
  section,
  sectionNumber,
  focusedClipId,
  frameRate,
  onFocusItem,
}: ClipListProps) {
  const ids = useMemo(
    () => section.clips.map((clip) => clipKey(section.id, clip.id)),
    [section.id, section.clips],
  );
  if (section.clips.length === 0) return null;
  return (
    <SortableContext id={`clips:${section.id}`} items={ids} strategy={verticalListSortingStrategy}>
      <ol className="clip-list" aria-label={`Clips of section ${sectionNumber}`}>
        {section.clips.map((clip, i) => {
          const label = `${sectionNumber}.${i + 1}`;
          return (
            <ClipRow
              key={clip.id}
              clip={clip}
              label={label}
              focusKey={ids[i] as string}
              focused={clip.id === focusedClipId}
              frameRate={frameRate}
              onFocusItem={onFocusItem}
              extra={<ClipTools clip={clip} label={label} />}
            />
          );
        })}
      </ol>
    </SortableContext>
  );
});
