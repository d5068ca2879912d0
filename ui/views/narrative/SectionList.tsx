// The sections of the cut in story order, sortable by their handles, and the clips of each
// section sortable within it. One drag context holds them all, so the view has one set of
// announcements; the library's own live region sits in a hidden host and the view's single
// live region reads what moved, in words.

import {
  DndContext,
  DragOverlay,
  type Announcements,
  type DragEndEvent,
  type DragOverEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { SortableContext, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { useMemo, useRef, useState } from "react";
import type { Section } from "../../model/types";
import { closestInOwnList, useReorderSensors } from "./dnd";
import { locateKey, sectionKey } from "./model/focus";
import { cancelledWords, liftedWords, movedWords, overWords } from "./model/moveWords";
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
  /** Reads a text in the view's live region. */
  onAnnounce(text: string): void;
}

// The view's live region speaks instead; the library's stays silent.
const SILENT: Announcements = {
  onDragStart: () => undefined,
  onDragOver: () => undefined,
  onDragMove: () => undefined,
  onDragEnd: () => undefined,
  onDragCancel: () => undefined,
};
const INSTRUCTIONS = {
  draggable:
    "Press Space to pick up, the arrows to move, Space again to drop or Escape to cancel. Alt with an arrow moves it one place.",
};

/** The card under the pointer while a section is dragged: its title and clip count only. */
function SectionDragCard({ section }: { section: Section }) {
  const count = section.clips.length;
  return (
    <div className="section-drag-card">
      <span className="section-drag-title">{section.title}</span>
      <span className="section-drag-count">
        {count} {count === 1 ? "clip" : "clips"}
      </span>
    </div>
  );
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
  onAnnounce,
}: SectionListProps) {
  const sensors = useReorderSensors();
  const ids = useMemo(() => sections.map((section) => sectionKey(section.id)), [sections]);
  const [host, setHost] = useState<HTMLElement | null>(null);
  const [lifted, setLifted] = useState<string | null>(null);
  // The item last read as "over": a drag starts over itself, and the lift is read instead.
  const lastOver = useRef<unknown>(null);
  const at = locateKey(sections, focused);
  const item = (id: unknown) => locateKey(sections, typeof id === "string" ? id : null);
  const targetOf = (id: unknown) => {
    const over = item(id);
    return over === null ? null : over.kind === "section" ? over.section : over.clip;
  };

  const onDragStart = (event: DragStartEvent) => {
    onDragging(true);
    setLifted(String(event.active.id));
    lastOver.current = event.active.id;
    const moving = item(event.active.id);
    if (moving) onAnnounce(liftedWords(sections, moving));
  };
  const onDragOver = (event: DragOverEvent) => {
    const moving = item(event.active.id);
    const overId = event.over?.id;
    if (overId === lastOver.current) return;
    lastOver.current = overId;
    const to = targetOf(overId);
    if (moving && to !== null) onAnnounce(overWords(sections, moving, to));
  };
  const onDragCancel = () => {
    onDragging(false);
    const moving = item(lifted);
    setLifted(null);
    if (moving) onAnnounce(cancelledWords(sections, moving));
  };
  const onDragEnd = (event: DragEndEvent) => {
    onDragging(false);
    setLifted(null);
    const moving = item(event.active.id);
    const to = targetOf(event.over?.id);
    if (!moving) return;
    if (to === null) {
      onAnnounce(cancelledWords(sections, moving));
      return;
    }
    onAnnounce(movedWords(sections, moving, to));
    if (moving.kind === "section") {
      if (to !== moving.section) onReorderSections(moving.section, to);
    } else if (to !== moving.clip) {
      onReorderClips((sections[moving.section] as Section).id, moving.clip, to);
    }
  };
  const liftedSection = item(lifted);

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={closestInOwnList}
      accessibility={{
        announcements: SILENT,
        screenReaderInstructions: INSTRUCTIONS,
        container: host ?? undefined,
      }}
      onDragStart={onDragStart}
      onDragOver={onDragOver}
      onDragCancel={onDragCancel}
      onDragEnd={onDragEnd}
    >
      <SortableContext id="sections" items={ids} strategy={verticalListSortingStrategy}>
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
            />
          ))}
        </ol>
      </SortableContext>
      <DragOverlay>
        {liftedSection?.kind === "section" ? (
          <SectionDragCard section={sections[liftedSection.section] as Section} />
        ) : null}
      </DragOverlay>
      {/* The drag library's instructions (read through the handles' descriptions) and its
          unused live region, out of the reading order. */}
      <div ref={setHost} aria-hidden="true" className="drag-library-host" />
    </DndContext>
  );
}
