// Element groups that several timeline documents share.

import type { MediaFacts, Soundbite, Transcript } from "../../model/types";
import { framesAt, type TimelineRate } from "../frames";
import { sourceLabelAt, sourceStartOf, type SourceStart } from "../sourceTimecode";
import { mediaPathUrl, unlinkedMediaName } from "../paths";
import { snapToWords } from "../words";
import type { Steps } from "../steps";
import { escapeXml, idAttribute, XML_PROLOGUE, XmlOut } from "../xml";

/** Version 5 spells the rate flag first, version 4 the timebase first. */
export function rateV5(out: XmlOut, rate: TimelineRate): void {
  out.open("rate").leaf("ntsc", rate.ntsc).leaf("timebase", rate.timebase).close("rate");
}

export function rateV4(out: XmlOut, rate: TimelineRate): void {
  out.open("rate").leaf("timebase", rate.timebase).leaf("ntsc", rate.ntsc).close("rate");
}

/** The start timecode of a media file, its frame the frame number of its label. */
export function fileTimecode(out: XmlOut, start: SourceStart, version: 4 | 5): void {
  const rate: TimelineRate = {
    frameRate: start.rate,
    ntsc: start.ntsc ? "TRUE" : "FALSE",
    timebase: start.mode.timebase,
  };
  out.open("timecode");
  out.leaf("string", sourceLabelAt(start, 0)).leaf("frame", start.frames);
  out.leaf("displayformat", start.mode.dropFrame ? "DF" : "NDF");
  if (version === 5) rateV5(out, rate);
  else rateV4(out, rate);
  out.close("timecode");
}

/** What every file declares of its sound unless the file was probed and holds other sound. */
export const DEFAULT_AUDIO = { channels: 2, sampleRate: 48000 } as const;

/**
 * The sound a probed file really holds, or null when that is the default declaration (or the
 * file was never probed): files without other facts are written exactly as before.
 */
export function probedAudio(
  facts: MediaFacts | undefined,
): { channels: number; sampleRate: number } | null {
  if (!facts) return null;
  const channels = facts.audioChannels ?? DEFAULT_AUDIO.channels;
  const sampleRate = facts.audioSampleRate ?? DEFAULT_AUDIO.sampleRate;
  if (channels === DEFAULT_AUDIO.channels && sampleRate === DEFAULT_AUDIO.sampleRate) return null;
  return { channels, sampleRate };
}

export function marker(out: XmlOut, name: string, comment: string, inFrame: number): void {
  out
    .open("marker")
    .leaf("name", escapeXml(name))
    .leaf("comment", escapeXml(comment))
    .leaf("in", inFrame)
    .leaf("out", -1)
    .close("marker");
}

/** One soundbite placed on a version 4 timeline. */
export interface PlacedSoundbite {
  id: string;
  soundbite: Soundbite;
  transcript: Transcript;
  /** Timeline seconds. */
  start: number;
  end: number;
}

/**
 * Master clip ids "mc-1", "mc-2", … in the order the transcripts are first met, and each
 * transcript's file element, the same text in every clip item of one document.
 */
export class MasterClips {
  private readonly ids = new Map<Transcript, string>();
  private readonly files = new Map<Transcript, string>();

  fileElement(transcript: Transcript, write: () => string): string {
    let text = this.files.get(transcript);
    if (text === undefined) {
      text = write();
      this.files.set(transcript, text);
    }
    return text;
  }

  idOf(transcript: Transcript): string {
    let id = this.ids.get(transcript);
    if (id === undefined) {
      id = `mc-${this.ids.size + 1}`;
      this.ids.set(transcript, id);
    }
    return id;
  }

  /** Numbers the transcripts in the order the tracks will be written. */
  numberTracks(tracks: readonly (readonly V4Item[])[]): void {
    for (const track of tracks) {
      for (const item of track) if ("soundbite" in item) this.idOf(item.soundbite.transcript);
    }
  }
}

export interface V4Options {
  rate: TimelineRate;
  offline: boolean;
  masterClips: MasterClips;
}

/** A soundbite clip item; each one carries its transcript's complete file element. */
export function soundbiteClipItem(out: XmlOut, item: PlacedSoundbite, options: V4Options): void {
  const { rate, masterClips } = options;
  const { transcript, soundbite } = item;
  const masterClipId = masterClips.idOf(transcript);
  const unlinked = !transcript.mediaFilePath;
  const name = escapeXml(
    unlinked ? unlinkedMediaName(transcript.sourceFileName) : transcript.sourceFileName,
  );
  const duration = framesAt(rate, transcript.durationSeconds || 0);
  const snapped = snapToWords(soundbite.startTime, soundbite.endTime, transcript.words);
  out.open("clipitem", idAttribute(item.id));
  out.leaf("masterclipid", masterClipId).leaf("name", name).leaf("enabled", "TRUE");
  out.leaf("duration", duration);
  rateV4(out, rate);
  out.leaf("start", framesAt(rate, item.start)).leaf("end", framesAt(rate, item.end));
  out.leaf("in", framesAt(rate, snapped.start)).leaf("out", framesAt(rate, snapped.end));
  // One part of several lines is the same text as those lines as parts.
  out.raw(
    masterClips.fileElement(transcript, () =>
      fileElement(transcript, masterClipId, name, duration, unlinked, options),
    ),
  );
  out.close("clipitem");
}

function fileElement(
  transcript: Transcript,
  masterClipId: string,
  name: string,
  duration: number,
  unlinked: boolean,
  options: V4Options,
): string {
  const { rate, offline } = options;
  const out = new XmlOut();
  out.open("file", idAttribute(`file-${masterClipId}`));
  out.leaf("name", name);
  // Percent-encoding leaves nothing that needs escaping in element text.
  out.leaf(
    "pathurl",
    unlinked
      ? mediaPathUrl(unlinkedMediaName(transcript.sourceFileName), true)
      : mediaPathUrl(transcript.mediaFilePath, offline),
  );
  rateV4(out, rate);
  out.leaf("duration", duration);
  const start = sourceStartOf(transcript.mediaFacts, rate.frameRate);
  if (start) fileTimecode(out, start, 4);
  out.open("media");
  out.open("video").leaf("duration", duration).close("video");
  out.open("audio").leaf("duration", duration);
  const audio = probedAudio(transcript.mediaFacts);
  if (audio) {
    out.open("samplecharacteristics").leaf("depth", 16).leaf("samplerate", audio.sampleRate);
    out.close("samplecharacteristics").leaf("channelcount", audio.channels);
  }
  out.close("audio");
  out.close("media").close("file");
  return out.text();
}

/** A title slate still on V1 of the thematic sequence. */
export interface PlacedSlate {
  /** The item number n: ids "slate-n" and "slate-file-n". */
  number: number;
  themeName: string;
  path: string;
  startFrame: number;
  endFrame: number;
  /** The still's own length in frames. */
  frames: number;
}

export type V4Item = { soundbite: PlacedSoundbite } | { slate: PlacedSlate };

function slateClipItem(out: XmlOut, slate: PlacedSlate, options: V4Options): void {
  const { rate, offline } = options;
  out.open("clipitem", idAttribute(`slate-${slate.number}`));
  out.leaf("name", escapeXml(`${slate.themeName} Slate`)).leaf("enabled", "TRUE");
  out.leaf("duration", slate.frames);
  rateV4(out, rate);
  out.leaf("start", slate.startFrame).leaf("end", slate.endFrame);
  out.leaf("in", 0).leaf("out", slate.frames);
  out.open("file", idAttribute(`slate-file-${slate.number}`));
  out.leaf("name", escapeXml(`${slate.themeName}.png`));
  out.leaf("pathurl", mediaPathUrl(slate.path, offline));
  rateV4(out, rate);
  out.leaf("duration", slate.frames);
  out.open("media").open("video").leaf("duration", slate.frames).close("video").close("media");
  out.close("file").close("clipitem");
}

function* trackV4(out: XmlOut, items: readonly V4Item[], options: V4Options): Steps<void> {
  out.open("track");
  for (const item of items) {
    if ("slate" in item) slateClipItem(out, item.slate, options);
    else soundbiteClipItem(out, item.soundbite, options);
    yield;
  }
  out.leaf("enabled", "TRUE").leaf("locked", "FALSE").close("track");
}

export interface V4Document {
  name: string;
  durationFrames: number;
  resolution: { width: number; height: number };
  /** Thematic sequence only. */
  markers?: readonly { name: string; inFrame: number }[];
  v1: readonly V4Item[];
  v2: readonly V4Item[];
  a1: readonly V4Item[];
  a2: readonly V4Item[];
}

/** A version 4 document, base list on V1/A1, raised list on V2/A2: a step per clip item. */
export function* v4DocumentSteps(doc: V4Document, options: V4Options): Steps<string> {
  const { rate } = options;
  const out = new XmlOut();
  out.raw(XML_PROLOGUE).open("xmeml", ' version="4"').open("sequence");
  out.leaf("name", escapeXml(doc.name)).leaf("duration", doc.durationFrames);
  rateV4(out, rate);
  for (const { name, inFrame } of doc.markers ?? []) marker(out, name, "", inFrame);
  out.open("media").open("video");
  out.open("format").open("samplecharacteristics");
  out.leaf("width", doc.resolution.width).leaf("height", doc.resolution.height);
  out.leaf("pixelaspectratio", "square");
  rateV4(out, rate);
  out.close("samplecharacteristics").close("format");
  yield* trackV4(out, doc.v1, options);
  yield* trackV4(out, doc.v2, options);
  out.close("video").open("audio");
  yield* trackV4(out, doc.a1, options);
  yield* trackV4(out, doc.a2, options);
  out.close("audio").close("media").close("sequence").close("xmeml");
  return out.text() + "\n";
}
