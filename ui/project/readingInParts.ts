// Parsing a project file's text in the pieces the core's outline names, with a turn of the
// page given back between pieces: one JSON.parse of a few hundred megabytes blocks the page for
// a second or more. Pure: no core calls here.

import { nextTurn } from "../model/pageTurn";
import { joinedParts, type TextInParts } from "../model/textInParts";
import type { Project } from "../model/types";
import { completeProject } from "./reading";

/** A piece's elements, or null when it is not a run of array elements. */
function elementsOf(piece: string, first: boolean): unknown[] | null {
  if (!first && !piece.startsWith(",")) return null;
  try {
    const elements: unknown = JSON.parse(`[${first ? piece : piece.slice(1)}]`);
    return Array.isArray(elements) ? elements : null;
  } catch {
    return null;
  }
}

/**
 * Exactly what JSON.parse of the whole text gives (values, key order, the error it throws),
 * parsed piece by piece: the object around the transcripts array first, with the array empty,
 * then each piece's elements appended in order. A text whose parts do not parse that way is
 * parsed whole, so any error is the one JSON.parse of the whole text throws.
 */
export async function parsedInParts(
  parts: TextInParts,
  turn: () => Promise<void> = nextTurn,
): Promise<unknown> {
  const whole = (): unknown => JSON.parse(joinedParts(parts));
  if (!parts.before.endsWith("[") || !parts.after.startsWith("]")) return whole();
  let head: unknown;
  try {
    head = JSON.parse(parts.before + parts.after);
  } catch {
    return whole();
  }
  if (typeof head !== "object" || head === null || Array.isArray(head)) return whole();
  const transcripts = (head as Record<string, unknown>).transcripts;
  if (!Array.isArray(transcripts) || transcripts.length !== 0) return whole();
  for (const [index, piece] of parts.pieces.entries()) {
    await turn();
    const elements = elementsOf(piece, index === 0);
    if (elements === null) return whole();
    for (const element of elements) transcripts.push(element);
  }
  return head;
}

/** Parses a project file read in parts from `filePath`, as `parseProject` parses it whole. */
export async function parseProjectInParts(parts: TextInParts, filePath: string): Promise<Project> {
  return completeProject(await parsedInParts(parts), filePath);
}
