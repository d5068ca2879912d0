// The clips of one section, sortable among themselves only: each section has its own drag
// context, so a clip can never land in another section.

import { DndContext, closestCenter, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { memo, useMemo } from "react";
import type { Section } from "../../model/types";
import { ClipRow } from "./ClipRow";
import { ClipTools } from "./ClipTools";
import { dropPositions, useReorderSensors } from "./dnd";
import { clipKey } from "./model/focus";

export interface ClipListProps {
  section: Section;
  /** From 1. */
  sectionNumber: number;
  focusedClipId: string | null;
  frameRate: number;
  onFocusItem(key: string): void;
  onReorderClips(sectionId: string, from: number, to: number): void;
  onDragging(active: boolean): void;
}

export const ClipList = memo(function ClipList({
  section,
  sectionNumber,
  focusedClipId,
  frameRate,
  onFocusItem,
  onReorderClips,
  onDragging,
}: ClipListProps) {
  const sensors = useReorderSensors();
  const ids = useMemo(() => section.clips.map((clip) => clip.id), [section.clips]);
  const onDragEnd = (event: DragEndEvent) => {
    onDragging(false);
    const positions = dropPositions(ids, event);
    if (positions) onReorderClips(section.id, positions.from, positions.to);
  };
  if (section.clips.length === 0) return null;
  return (
    <DndContext
      sensors={sensors}
      collisionDetection={closestCenter}
      onDragStart={() => onDragging(true)}
      onDragCancel={() => onDragging(false)}
      onDragEnd={onDragEnd}
    >
      <SortableContext items={ids} strategy={verticalListSortingStrategy}>
        <ol className="clip-list" aria-label={`Clips of section ${sectionNumber}`}>
          {section.clips.map((clip, i) => {
            const label = `${sectionNumber}.${i + 1}`;
            return (
              <ClipRow
                key={clip.id}
                clip={clip}
                label={label}
                focusKey={clipKey(section.id, clip.id)}
                focused={clip.id === focusedClipId}
                frameRate={frameRate}
                onFocusItem={onFocusItem}
                extra={<ClipTools clip={clip} label={label} />}
              />
            );
          })}
        </ol>
      </SortableContext>
    </DndContext>
  );
});
