// The project file's text: reading, completing and writing. Pure: no core calls here.

import {
  ENCODED_TEXT,
  type BodySegment,
  type EncodedText,
  type SpliceSource,
} from "../model/encodedText";
import type { Project } from "../model/types";

/*
 * Serialization produces exactly what JSON.stringify(value, null, 2) produces, but keeps the
 * text of records it has written before. Records are immutable (every store action replaces
 * what it changes), so an unchanged object always serializes to the same text at the same
 * depth. The top levels (the project, its members, and each transcript and narrative) are
 * joined from the cached text of their members; everything deeper is written by the native
 * writer in one piece per member and cached. After a small change only the changed member of
 * one transcript or narrative is written again, and the rest is joined from the cache with
 * string concatenation, which engines do without copying.
 *
 * Each piece is kept twice: as text, and as the body of a JSON string literal holding that
 * text. The bridge sends the file text inside a JSON envelope; escaping is done per character,
 * so the literal of the whole file is the join of the pieces' literals, and a save does not
 * have to escape a hundred megabytes again.
 */
const COMPOSE_DEPTH = 2;

interface Piece {
  raw: string;
  /**
   * `raw` as the inside of a JSON string literal, made when first asked for: only the message
   * channel needs it; the scheme sends the text as it is.
   */
  esc?: string;
  /** For a composed piece: its members, whose texts and literals make up its own. */
  parts?: { keyRaw: string; keyEsc: string; child: Piece }[];
  depth?: number;
  isArray?: boolean;
}

const cache = new WeakMap<object, { depth: number; piece: Piece }>();

const INDENTS: string[] = [""];
function indentOf(depth: number): string {
  while (INDENTS.length <= depth) INDENTS.push(INDENTS[INDENTS.length - 1] + "  ");
  return INDENTS[depth] as string;
}

function escapeText(raw: string): string {
  return JSON.stringify(raw).slice(1, -1);
}

function isOmitted(value: unknown): boolean {
  return value === undefined || typeof value === "function" || typeof value === "symbol";
}

function leafPiece(value: unknown): Piece {
  return { raw: JSON.stringify(value) ?? "null" };
}

function nativePiece(value: object, depth: number): Piece {
  let raw = JSON.stringify(value, null, 2) ?? "null";
  if (depth > 0 && raw.includes("\n")) raw = raw.replaceAll("\n", "\n" + indentOf(depth));
  return { raw };
}

/** Larger arrays below the composed levels are written in slices of this many items. */
export const SLICE_ITEMS = 512;

/**
 * A slice of an array's items as the native writer would place them inside the array at
 * `depth`: "item,\n<indent>item", without the brackets and the first item's indentation.
 */
function slicePiece(items: unknown[], depth: number): Piece {
  // "[\n  a,\n  b\n]" -> "a,\n  b"
  let raw = (JSON.stringify(items, null, 2) as string).slice(4, -2);
  if (depth > 0) raw = raw.replaceAll("\n", "\n" + indentOf(depth));
  return { raw };
}

function* composedSteps(value: object, depth: number): Generator<void, Piece, void> {
  const isArray = Array.isArray(value);
  const inner = indentOf(depth + 1);
  let raw = "";
  const parts: { keyRaw: string; keyEsc: string; child: Piece }[] = [];
  const add = (keyRaw: string, keyEsc: string, child: Piece) => {
    raw += (parts.length === 0 ? "\n" : ",\n") + inner + keyRaw + child.raw;
    parts.push({ keyRaw, keyEsc, child });
  };
  if (isArray) {
    for (const item of value as unknown[]) {
      add("", "", isOmitted(item) ? leafPiece(null) : yield* pieceSteps(item, depth + 1));
    }
  } else {
    for (const key of Object.keys(value)) {
      const item = (value as Record<string, unknown>)[key];
      if (isOmitted(item)) continue;
      const keyRaw = JSON.stringify(key) + ": ";
      add(keyRaw, escapeText(keyRaw), yield* pieceSteps(item, depth + 1));
    }
  }
  return closed(raw, parts, depth, isArray);
}

function closed(
  raw: string,
  parts: { keyRaw: string; keyEsc: string; child: Piece }[],
  depth: number,
  isArray: boolean,
): Piece {
  const [open, close] = isArray ? ["[", "]"] : ["{", "}"];
  if (parts.length === 0) return { raw: open + close, esc: open + close };
  return { raw: open + raw + "\n" + indentOf(depth) + close, parts, depth, isArray };
}

/**
 * A long array (the words of an interview) in slices, one step each, so that writing it for
 * the first time never holds the page for long. The text is the native writer's.
 */
function* slicedSteps(items: unknown[], depth: number): Generator<void, Piece, void> {
  const inner = indentOf(depth + 1);
  let raw = "";
  const parts: { keyRaw: string; keyEsc: string; child: Piece }[] = [];
  for (let at = 0; at < items.length; at += SLICE_ITEMS) {
    const child = slicePiece(items.slice(at, at + SLICE_ITEMS), depth);
    raw += (parts.length === 0 ? "\n" : ",\n") + inner + child.raw;
    parts.push({ keyRaw: "", keyEsc: "", child });
    if (at + SLICE_ITEMS < items.length) yield;
  }
  return closed(raw, parts, depth, true);
}

/**
 * The piece's text in the order written, as the flat strings it was made of (a few megabytes
 * each at most), so it can be encoded bit by bit without first flattening the whole text.
 */
function* textParts(piece: Piece): Generator<string, void, void> {
  if (!piece.parts) {
    yield piece.raw;
    return;
  }
  const depth = piece.depth ?? 0;
  const inner = indentOf(depth + 1);
  const [open, close] = piece.isArray ? ["[", "]"] : ["{", "}"];
  yield open;
  for (let i = 0; i < piece.parts.length; i++) {
    const { keyRaw, child } = piece.parts[i]!;
    yield (i === 0 ? "\n" : ",\n") + inner + keyRaw;
    yield* textParts(child);
  }
  yield "\n" + indentOf(depth) + close;
}

/** The piece's text as the inside of a JSON string literal, joined from its members' literals. */
function escOf(piece: Piece): string {
  if (piece.esc !== undefined) return piece.esc;
  if (!piece.parts) {
    piece.esc = escapeText(piece.raw);
    return piece.esc;
  }
  const depth = piece.depth ?? 0;
  const inner = indentOf(depth + 1);
  let esc = "";
  piece.parts.forEach(({ keyEsc, child }, i) => {
    esc += (i === 0 ? "\\n" : ",\\n") + inner + keyEsc + escOf(child);
  });
  const [open, close] = piece.isArray ? ["[", "]"] : ["{", "}"];
  piece.esc = open + esc + "\\n" + indentOf(depth) + close;
  return piece.esc;
}

/**
 * The piece of `value` at `depth`, made in steps: the generator yields after each piece the
 * native writer made (a list below the composed levels, or a slice of a long one), so a caller
 * can let the page work in between. Cached pieces cost no step.
 */
function* pieceSteps(value: unknown, depth: number): Generator<void, Piece, void> {
  if (value === null || typeof value !== "object") return leafPiece(value);
  if (typeof (value as { toJSON?: unknown }).toJSON === "function") {
    return yield* pieceSteps((value as { toJSON: () => unknown }).toJSON(), depth);
  }
  const hit = cache.get(value);
  if (hit && hit.depth === depth) return hit.piece;
  if (depth <= COMPOSE_DEPTH) return keep(value, depth, yield* composedSteps(value, depth));
  const piece = keep(
    value,
    depth,
    Array.isArray(value) && value.length > SLICE_ITEMS
      ? yield* slicedSteps(value, depth)
      : nativePiece(value, depth),
  );
  yield;
  return piece;
}

/**
 * Caches the piece made for `value`, unless another serialization running in steps beside this
 * one (the idle warm-up and a save) made it first: then that one is kept and answered, so every
 * record has one piece, and a save that sends only what changed finds it where the last save
 * put it.
 */
function keep(value: object, depth: number, piece: Piece): Piece {
  const first = cache.get(value);
  if (first && first.depth === depth) return first.piece;
  cache.set(value, { depth, piece });
  return piece;
}

function pieceOf(value: unknown, depth: number): Piece {
  const steps = pieceSteps(value, depth);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/** The project file text: two-space indentation, non-ASCII as itself, no trailing line break. */
export function serializeProject(project: Project): string {
  return pieceOf(project, 0).raw;
}

/**
 * Where the pieces of a file's text lie in the file as this page last wrote it (first byte and
 * the byte after the last), under the core's name of that write.
 */
export interface FileLayout {
  name: string;
  pieces: WeakMap<object, readonly [number, number]>;
}

/**
 * Pieces shorter than this are always sent: a range to copy costs about as much to describe
 * as a short text does to send.
 */
export const MIN_COPIED_CHARS = 2048;

/**
 * The piece's text as `textParts` gives it, with each longer cached piece either sent or, when
 * it lies in the earlier write, named as its range there; every longer piece is recorded in
 * `next` where it lands. Records are immutable and their pieces cached by record, so a piece
 * found in the earlier layout holds exactly the bytes at its range there.
 */
function* segmentsOf(
  piece: Piece,
  earlier: FileLayout["pieces"] | null,
  next: FileLayout["pieces"],
): Generator<BodySegment, void, void> {
  if (!piece.parts) {
    if (piece.raw.length < MIN_COPIED_CHARS) {
      yield { text: piece.raw };
      return;
    }
    const placed = (start: number, end: number) => next.set(piece, [start, end]);
    const was = earlier?.get(piece);
    yield was ? { copy: [was[0], was[1] - was[0]], placed } : { text: piece.raw, placed };
    return;
  }
  const depth = piece.depth ?? 0;
  const inner = indentOf(depth + 1);
  const [open, close] = piece.isArray ? ["[", "]"] : ["{", "}"];
  yield { text: open };
  for (let i = 0; i < piece.parts.length; i++) {
    const { keyRaw, child } = piece.parts[i]!;
    yield { text: (i === 0 ? "\n" : ",\n") + inner + keyRaw };
    yield* segmentsOf(child, earlier, next);
  }
  yield { text: "\n" + indentOf(depth) + close };
}

/**
 * The layout of the project's text, under `name`: where its pieces would lie in a file that
 * holds exactly that text, found by encoding it without sending it. The caller keeps the
 * layout only once it has shown (by digest) that the file holds exactly this text.
 */
export function layoutOfText(
  project: Project,
  name: string,
): { layout: FileLayout; segments: Iterable<BodySegment> } {
  const pieces: FileLayout["pieces"] = new WeakMap();
  return {
    layout: { name, pieces },
    segments: segmentsOf(pieceOf(project, 0), null, pieces),
  };
}

/**
 * The project file text together with its JSON string literal, for writing through the core.
 * Given the layout of the file as this page last wrote it, the text may be sent as what
 * changed since; `remember` is then told the layout of this write once it is written.
 */
export function encodeProject(
  project: Project,
  earlier: FileLayout | null = null,
  remember?: (layout: FileLayout) => void,
): EncodedText {
  const piece = pieceOf(project, 0);
  let next: FileLayout["pieces"] = new WeakMap();
  const splice: SpliceSource | undefined = remember && {
    from: earlier?.name ?? null,
    segments(copies) {
      next = new WeakMap();
      return segmentsOf(piece, copies && earlier ? earlier.pieces : null, next);
    },
    written(name) {
      remember({ name, pieces: next });
    },
  };
  return {
    [ENCODED_TEXT]: true,
    text: piece.raw,
    parts: () => textParts(piece),
    ...(splice ? { splice } : {}),
    get jsonLiteral() {
      return '"' + escOf(piece) + '"';
    },
  };
}

/**
 * Fills the text cache of a project piece by piece, yielding after each, so a caller can spread
 * a full serialization of a large project over idle moments, or over the turns of the page's
 * event loop, instead of doing it all at once.
 */
export function* warmSerialization(project: Project): Generator<void, void, void> {
  yield* pieceSteps(project, 0);
}

/** Like `serializeProject`, without the cache (the baseline of the benchmark). */
export function serializeProjectUncached(project: Project): string {
  return JSON.stringify(project, null, 2);
}
