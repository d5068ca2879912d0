// What the section list and every clip list share for dragging: a pointer drag starts only
// after 5 pixels (so a click stays a click), and the handles work from the keyboard (Space to
// lift, arrows to move, Space to drop, Escape to cancel). Sections and the clips of every
// section share one drag context (and so one set of announcements); an item only ever lands
// among the items of its own list.

import {
  closestCenter,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type CollisionDetection,
  type DragEndEvent,
  type UniqueIdentifier,
} from "@dnd-kit/core";
import { sortableKeyboardCoordinates } from "@dnd-kit/sortable";

// Kept constant: new options per render would make new sensors, and with them a new drag
// context that redraws every sortable item of the list.
const POINTER = { activationConstraint: { distance: 5 } };
const KEYBOARD = { coordinateGetter: sortableKeyboardCoordinates };

export function useReorderSensors() {
  return useSensors(useSensor(PointerSensor, POINTER), useSensor(KeyboardSensor, KEYBOARD));
}

/** The sortable list an item belongs to, as the sortable preset records it. */
function listOf(data: { current?: Record<string, unknown> | undefined } | undefined): unknown {
  const sortable = data?.current?.["sortable"] as { containerId?: unknown } | undefined;
  return sortable?.containerId;
}

/**
 * The nearest item by centre among the dragged item's own list only: a clip never lands in
 * another section or on a section, a section never on a clip.
 */
export const closestInOwnList: CollisionDetection = (args) => {
  const list = listOf(args.active.data);
  return closestCenter({
    ...args,
    droppableContainers: args.droppableContainers.filter(
      (container) => listOf(container.data) === list,
    ),
  });
};

/** The offset of an item while the list makes room for a dragged one (never a scale). */
export function translateOf(transform: { x: number; y: number } | null): string | undefined {
  return transform
    ? `translate3d(${Math.round(transform.x)}px, ${Math.round(transform.y)}px, 0)`
    : undefined;
}

/**
 * The old and new positions of a drop on another item of the same list; null for a drop on
 * itself, outside the list or on an item that is not in it.
 */
export function dropPositions(
  ids: readonly UniqueIdentifier[],
  event: Pick<DragEndEvent, "active" | "over">,
): { from: number; to: number } | null {
  const { active, over } = event;
  if (!over || over.id === active.id) return null;
  const from = ids.indexOf(active.id);
  const to = ids.indexOf(over.id);
  return from < 0 || to < 0 ? null : { from, to };
}
