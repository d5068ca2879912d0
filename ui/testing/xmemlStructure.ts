// Structural checks of a written timeline, independent of how the writer builds it: validate
// and parse the document with an XML library, then test what an editing application relies on.
// Returns the problems found; an empty list means the document holds together.

import { readFileSync } from "node:fs";
import { XMLParser, XMLValidator } from "fast-xml-parser";
import { secondsToFrames } from "../model/helpers";
import type { Transcript } from "../model/types";
import { assertStrictXml } from "./strictXml";

export interface XmlElement {
  tagName: string;
  attributes: Record<string, string>;
  children: XmlElement[];
  textContent: string;
}

type OrderedNode = Record<string, unknown> & { ":@"?: Record<string, string> };

const parser = new XMLParser({
  preserveOrder: true,
  ignoreAttributes: false,
  attributeNamePrefix: "",
  parseTagValue: false,
  parseAttributeValue: false,
  trimValues: true,
});

function toElement(node: OrderedNode): XmlElement | undefined {
  const tagName = Object.keys(node).find((key) => key !== ":@");
  if (tagName === undefined || tagName === "#text" || tagName.startsWith("?")) return undefined;
  const element: XmlElement = {
    tagName,
    attributes: node[":@"] ?? {},
    children: [],
    textContent: "",
  };
  for (const inner of node[tagName] as OrderedNode[]) {
    if ("#text" in inner) element.textContent += String(inner["#text"]);
    const childElement = toElement(inner);
    if (childElement) element.children.push(childElement);
  }
  return element;
}

/** White space between elements does not count. */
export function normalise(xml: string): string {
  return xml.replace(/>\s+</g, "><").trim();
}

/** An expected document of ui/export/xmeml/fixtures, written by hand. */
export function expectedDocument(name: string): string {
  return readFileSync(new URL(`../export/xmeml/fixtures/${name}`, import.meta.url), "utf8");
}

/** The document element of a well-formed document; throws on anything else. */
export function parseXml(text: string): XmlElement {
  assertStrictXml(text);
  const valid = XMLValidator.validate(text);
  if (valid !== true) throw new Error(`not well-formed XML: ${JSON.stringify(valid.err)}`);
  const roots = (parser.parse(text) as OrderedNode[])
    .map(toElement)
    .filter((e): e is XmlElement => e !== undefined);
  if (roots.length !== 1) throw new Error(`${roots.length} root elements`);
  return roots[0] as XmlElement;
}

/** The direct children of `parent` named `name`. */
export function children(parent: XmlElement, name: string): XmlElement[] {
  return parent.children.filter((c) => c.tagName === name);
}

export function child(parent: XmlElement, name: string): XmlElement {
  const found = children(parent, name)[0];
  if (!found) throw new Error(`<${parent.tagName}> has no <${name}>`);
  return found;
}

export function childText(parent: XmlElement, name: string): string {
  return child(parent, name).textContent;
}

export function childNumber(parent: XmlElement, name: string): number {
  return Number(childText(parent, name));
}

export interface Item {
  id: string;
  kind: "video" | "audio";
  /** 1-based position of the track within its kind. */
  track: number;
  name: string;
  start: number;
  end: number;
  in: number;
  out: number;
  element: XmlElement;
}

/** Every clip item with its track, in document order. */
export function clipItems(root: XmlElement): Item[] {
  const items: Item[] = [];
  const media = child(child(root, "sequence"), "media");
  for (const kind of ["video", "audio"] as const) {
    children(child(media, kind), "track").forEach((track, index) => {
      for (const element of children(track, "clipitem")) {
        items.push({
          id: element.attributes.id ?? "",
          kind,
          track: index + 1,
          name: childText(element, "name"),
          start: childNumber(element, "start"),
          end: childNumber(element, "end"),
          in: childNumber(element, "in"),
          out: childNumber(element, "out"),
          element,
        });
      }
    });
  }
  return items;
}

export interface StructureOptions {
  frameRate: number;
  transcripts: readonly Transcript[];
  /** The rough cut: its items over all tracks cover the timeline from 0 without a gap. */
  gapless: boolean;
}

function wordFrames(transcript: Transcript, frameRate: number) {
  return {
    starts: new Set(transcript.words.map((w) => secondsToFrames(w.startTime, frameRate))),
    ends: new Set(transcript.words.map((w) => secondsToFrames(w.endTime, frameRate))),
  };
}

export function checkTimelineStructure(text: string, options: StructureOptions): string[] {
  const problems: string[] = [];
  const root = parseXml(text);
  if (root.tagName !== "xmeml") return [`root element is <${root.tagName}>`];
  const version = root.attributes.version;
  const sequence = child(root, "sequence");
  const duration = childNumber(sequence, "duration");
  const items = clipItems(root);

  // Unique ids.
  const byId = new Map<string, Item>();
  for (const item of items) {
    if (byId.has(item.id)) problems.push(`duplicate clip item id ${item.id}`);
    byId.set(item.id, item);
  }

  // In and out points on the frames of whole words of the item's interview.
  const byName = new Map(options.transcripts.map((t) => [t.sourceFileName, t]));
  const frames = new Map<Transcript, ReturnType<typeof wordFrames>>();
  for (const item of items) {
    if (item.id.startsWith("slate-")) {
      const length = childNumber(item.element, "duration");
      if (item.in !== 0 || item.out !== length) problems.push(`${item.id}: slate in/out`);
      continue;
    }
    if (!(item.in <= item.out)) problems.push(`${item.id}: in ${item.in} after out ${item.out}`);
    const transcript = byName.get(item.name);
    if (!transcript || transcript.words.length === 0) continue;
    let known = frames.get(transcript);
    if (!known) {
      known = wordFrames(transcript, options.frameRate);
      frames.set(transcript, known);
    }
    if (!known.starts.has(item.in)) problems.push(`${item.id}: in ${item.in} is no word start`);
    if (!known.ends.has(item.out)) problems.push(`${item.id}: out ${item.out} is no word end`);
  }

  // Items of one track in time order, never overlapping.
  const tracks = new Map<string, Item[]>();
  for (const item of items) {
    const key = `${item.kind}-${item.track}`;
    const list = tracks.get(key) ?? [];
    if (list.length === 0) tracks.set(key, list);
    list.push(item);
  }
  for (const [key, list] of tracks) {
    let previousEnd = 0;
    for (const item of list) {
      if (item.end < item.start) problems.push(`${item.id}: ends before it starts`);
      if (item.start < previousEnd) problems.push(`${key}: ${item.id} overlaps the item before`);
      previousEnd = Math.max(previousEnd, item.end);
    }
  }

  // The rough cut covers its whole timeline, video and audio alike.
  if (options.gapless) {
    for (const kind of ["video", "audio"]) {
      const sorted = items.filter((i) => i.kind === kind).sort((a, b) => a.start - b.start);
      let covered = 0;
      for (const item of sorted) {
        if (item.start > covered) problems.push(`${kind}: gap from ${covered} to ${item.start}`);
        covered = Math.max(covered, item.end);
      }
      if (covered !== duration) problems.push(`${kind}: covered to ${covered} of ${duration}`);
    }
  }

  // Links name existing items; a linked pair shares its place and source range.
  for (const item of items) {
    for (const link of children(item.element, "link")) {
      const target = byId.get(childText(link, "linkclipref"));
      if (!target) {
        problems.push(`${item.id}: link to missing ${childText(link, "linkclipref")}`);
        continue;
      }
      if (
        target.start !== item.start ||
        target.end !== item.end ||
        target.in !== item.in ||
        target.out !== item.out
      ) {
        problems.push(`${item.id}: linked ${target.id} differs in place or range`);
      }
    }
  }

  // Files: the first element naming a file id is its full definition, in a video item. Version
  // 5 defines each file once; version 4 repeats the same full definition in every item.
  const definitions = new Map<string, string>();
  for (const item of items) {
    for (const file of children(item.element, "file")) {
      const id = file.attributes.id ?? "";
      const full = file.children.length > 0;
      const known = definitions.get(id);
      if (known === undefined) {
        if (!full) problems.push(`${item.id}: file ${id} used before its definition`);
        else if (item.kind !== "video") problems.push(`${id} first defined in an audio item`);
        definitions.set(id, full ? JSON.stringify(file) : "");
      } else if (full && version === "5") {
        problems.push(`${item.id}: second full definition of ${id}`);
      } else if (full && known !== JSON.stringify(file)) {
        problems.push(`${item.id}: definition of ${id} differs from the first`);
      } else if (!full && version === "4") {
        problems.push(`${item.id}: version 4 item without its full file ${id}`);
      }
    }
  }

  // The sequence ends with its last item.
  const lastEnd = items.reduce((end, item) => Math.max(end, item.end), 0);
  if (lastEnd !== duration) problems.push(`duration ${duration}, last item ends at ${lastEnd}`);
  return problems;
}
