// The sections of the cut in story order, sortable by their handles.

import { DndContext, closestCenter, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { useMemo } from "react";
import type { Section } from "../../model/types";
import { dropPositions, useReorderSensors } from "./dnd";
import { locateKey } from "./model/focus";
import { SectionCard } from "./SectionCard";

export interface SectionListProps {
  sections: readonly Section[];
  expanded: ReadonlySet<string>;
  rationaleShown: ReadonlySet<string>;
  focused: string | null;
  frameRate: number;
  onToggle(sectionId: string): void;
  onToggleRationale(sectionId: string): void;
  onFocusItem(key: string): void;
  onReorderSections(from: number, to: number): void;
  onReorderClips(sectionId: string, from: number, to: number): void;
  onDragging(active: boolean): void;
}

export function SectionList({
  sections,
  expanded,
  rationaleShown,
  focused,
  frameRate,
  onToggle,
  onToggleRationale,
  onFocusItem,
  onReorderSections,
  onReorderClips,
  onDragging,
}: SectionListProps) {
  const sensors = useReorderSensors();
  const ids = useMemo(() => sections.map((section) => section.id), [sections]);
  const at = locateKey(sections, focused);
  const onDragEnd = (event: DragEndEvent) => {
    onDragging(false);
    const positions = dropPositions(ids, event);
    if (positions) onReorderSections(positions.from, positions.to);
  };
  return (
    <DndContext
      sensors={sensors}
      collisionDetection={closestCenter}
      onDragStart={() => onDragging(true)}
      onDragCancel={() => onDragging(false)}
      onDragEnd={onDragEnd}
    >
      <SortableContext items={ids} strategy={verticalListSortingStrategy}>
        <ol className="section-list" aria-label="Sections">
          {sections.map((section, i) => (
            <SectionCard
              key={section.id}
              section={section}
              position={i}
              expanded={expanded.has(section.id)}
              rationaleShown={rationaleShown.has(section.id)}
              focused={at?.kind === "section" && at.section === i}
              focusedClipId={
                at?.kind === "clip" && at.section === i
                  ? (section.clips[at.clip]?.id ?? null)
                  : null
              }
              frameRate={frameRate}
              onToggle={onToggle}
              onToggleRationale={onToggleRationale}
              onFocusItem={onFocusItem}
              onReorderClips={onReorderClips}
              onDragging={onDragging}
            />
          ))}
        </ol>
      </SortableContext>
    </DndContext>
  );
}
