// The rough cut of a narrative as one sequence: clips end to end from frame 0 on one track pair
// or one pair per speaker, a marker at the head of each section.

import { formatTimecode } from "../../model/helpers";
import type { Narrative, ProjectSettings, Transcript } from "../../model/types";
import { framesAt, timelineRate, type TimelineRate } from "../frames";
import { lastPathComponent, mediaPathUrl, unlinkedMediaName } from "../paths";
import { clipMediaRange } from "../words";
import { escapeXml, idAttribute, XML_PROLOGUE, XmlOut } from "../xml";
import { sourceStartOf, type SourceStart } from "../sourceTimecode";
import { DEFAULT_AUDIO, fileTimecode, marker, probedAudio, rateV5 } from "./elements";

/** Media duration when a clip's interview is not in the project. */
export const FALLBACK_MEDIA_SECONDS = 3600;
const START_TIMECODE_SECONDS = 3600;

interface MediaFile {
  id: string;
  path: string;
  /** No media is linked to the clip's transcript: written as an offline clip. */
  unlinked: boolean;
  durationFrames: number;
  start: SourceStart | null;
  audio: { channels: number; sampleRate: number } | null;
}

interface PlacedClip {
  /** 1, 2, … across the whole narrative. */
  number: number;
  track: number;
  name: string;
  media: MediaFile;
  inFrame: number;
  outFrame: number;
  startFrame: number;
  endFrame: number;
}

interface Layout {
  clips: PlacedClip[];
  sectionStarts: number[];
  durationFrames: number;
  trackCount: number;
}

function layOut(
  narrative: Narrative,
  transcripts: readonly Transcript[],
  rate: TimelineRate,
  multiTrack: boolean,
): Layout {
  const byId = new Map(transcripts.map((transcript) => [transcript.id, transcript]));
  const media = new Map<string, MediaFile>();
  const speakers = new Map<string, number>();
  const clips: PlacedClip[] = [];
  const sectionStarts: number[] = [];
  let position = 0;
  for (const section of narrative.sections) {
    sectionStarts.push(position);
    for (const clip of section.clips) {
      const transcript = byId.get(clip.transcriptId);
      const range = clipMediaRange(clip, transcript);
      const inFrame = framesAt(rate, range.start);
      const outFrame = framesAt(rate, range.end);

      const unlinked = transcript !== undefined && !transcript.mediaFilePath;
      const key = unlinked
        ? `\0unlinked:${transcript.id}`
        : transcript?.mediaFilePath || clip.sourceFileName || "";
      let file = media.get(key);
      if (!file) {
        const seconds = transcript?.durationSeconds || FALLBACK_MEDIA_SECONDS;
        file = {
          id: `file-${media.size + 1}`,
          path: unlinked ? unlinkedMediaName(transcript.sourceFileName) : key,
          unlinked,
          durationFrames: framesAt(rate, seconds),
          start: sourceStartOf(transcript?.mediaFacts, rate.frameRate),
          audio: probedAudio(transcript?.mediaFacts),
        };
        media.set(key, file);
      }

      let track = 1;
      if (multiTrack) {
        const speaker = clip.speakerName ?? "";
        track = speakers.get(speaker) ?? speakers.size + 1;
        speakers.set(speaker, track);
      }

      const startFrame = position;
      position += outFrame - inFrame;
      clips.push({
        number: clips.length + 1,
        track,
        name: file.unlinked ? file.path : clip.sourceFileName,
        media: file,
        inFrame,
        outFrame,
        startFrame,
        endFrame: position,
      });
    }
  }
  // A narrative without clips still gets one (empty) track pair.
  return { clips, sectionStarts, durationFrames: position, trackCount: Math.max(1, speakers.size) };
}

function itemId(kind: "v" | "a", clip: PlacedClip): string {
  return `clip-${kind}${clip.track}-${String(clip.number).padStart(3, "0")}`;
}

interface DocumentContext {
  out: XmlOut;
  rate: TimelineRate;
  settings: ProjectSettings;
  offline: boolean;
  /** Media paths written offline although the option is off: the files found missing. */
  offlineMedia: ReadonlySet<string>;
  /** Files whose full element has been written. */
  defined: Set<MediaFile>;
}

function fullFile(context: DocumentContext, file: MediaFile): void {
  const { out, rate, settings, offline, offlineMedia } = context;
  const { width, height } = settings.resolution;
  const fileOffline = offline || file.unlinked || offlineMedia.has(file.path);
  out.open("file", idAttribute(file.id));
  out.leaf("name", escapeXml(lastPathComponent(file.path)));
  out.leaf("pathurl", escapeXml(mediaPathUrl(file.path, fileOffline)));
  out.leaf("duration", file.durationFrames);
  rateV5(out, rate);
  if (file.start) fileTimecode(out, file.start, 5);
  out.open("media");
  out.open("video").open("samplecharacteristics");
  out.leaf("width", width).leaf("height", height);
  out.close("samplecharacteristics").close("video");
  out.open("audio").open("samplecharacteristics");
  out.leaf("depth", 16).leaf("samplerate", file.audio?.sampleRate ?? DEFAULT_AUDIO.sampleRate);
  out.close("samplecharacteristics");
  if (file.audio) out.leaf("channelcount", file.audio.channels);
  out.close("audio");
  out.close("media").close("file");
}

function clipItem(context: DocumentContext, clip: PlacedClip, kind: "v" | "a"): void {
  const { out, defined } = context;
  const id = itemId(kind, clip);
  out.open("clipitem", idAttribute(id));
  out.leaf("name", escapeXml(clip.name));
  out.leaf("duration", clip.media.durationFrames);
  out.leaf("in", clip.inFrame).leaf("out", clip.outFrame);
  out.leaf("start", clip.startFrame).leaf("end", clip.endFrame);
  out.leaf("enabled", "TRUE");
  if (kind === "v" && !defined.has(clip.media)) {
    defined.add(clip.media);
    fullFile(context, clip.media);
  } else {
    out.raw(`<file${idAttribute(clip.media.id)}/>`);
  }
  out.open("sourcetrack");
  out.leaf("mediatype", kind === "v" ? "video" : "audio").leaf("trackindex", 1);
  out.close("sourcetrack");
  out.open("link").leaf("linkclipref", id).close("link");
  out.open("link").leaf("linkclipref", itemId(kind === "v" ? "a" : "v", clip));
  out.leaf("groupindex", 1).close("link");
  out.close("clipitem");
}

function tracks(context: DocumentContext, layout: Layout, kind: "v" | "a"): void {
  const byTrack: PlacedClip[][] = Array.from({ length: layout.trackCount }, () => []);
  for (const clip of layout.clips) byTrack[clip.track - 1]?.push(clip);
  for (const trackClips of byTrack) {
    context.out.open("track");
    for (const clip of trackClips) clipItem(context, clip, kind);
    context.out.close("track");
  }
}

export function writeRoughCutXml(
  narrative: Narrative,
  settings: ProjectSettings,
  transcripts: readonly Transcript[],
  sequenceName: string,
  offline: boolean,
  offlineMedia: ReadonlySet<string> = new Set(),
): string {
  const rate = timelineRate(settings.frameRate);
  const layout = layOut(narrative, transcripts, rate, settings.multiTrackExport);
  const out = new XmlOut();
  const context: DocumentContext = {
    out,
    rate,
    settings,
    offline,
    offlineMedia,
    defined: new Set(),
  };

  out.raw(XML_PROLOGUE).open("xmeml", ' version="5"').open("sequence", ' id="sequence-1"');
  out.leaf("name", escapeXml(sequenceName)).leaf("duration", layout.durationFrames);
  rateV5(out, rate);
  out.open("timecode");
  out.leaf("string", formatTimecode(START_TIMECODE_SECONDS, rate.frameRate));
  // The frame number of that label in its own display format, so a reader that trusts `frame`
  // starts the sequence where the edit decision list records from (one hour, not 3.6 s early).
  out.leaf("frame", START_TIMECODE_SECONDS * rate.timebase);
  out.leaf("displayformat", "NDF");
  rateV5(out, rate);
  out.close("timecode");
  narrative.sections.forEach((section, index) => {
    marker(out, section.title, section.description, layout.sectionStarts[index] ?? 0);
  });

  out.open("media").open("video");
  out.open("format").open("samplecharacteristics");
  out.leaf("width", settings.resolution.width).leaf("height", settings.resolution.height);
  out.leaf("anamorphic", "FALSE").leaf("pixelaspectratio", "square");
  out.leaf("fielddominance", "none");
  rateV5(out, rate);
  out.leaf("colordepth", 24);
  out.close("samplecharacteristics").close("format");
  tracks(context, layout, "v");
  out.close("video").open("audio");
  out.open("format").open("samplecharacteristics");
  out.leaf("depth", 16).leaf("samplerate", 48000);
  out.close("samplecharacteristics").close("format");
  out.open("outputs");
  for (let track = 1; track <= layout.trackCount; track++) {
    out.open("group").leaf("index", track).leaf("numchannels", 2).leaf("downmix", 0);
    out.open("channel").leaf("index", 1).close("channel");
    out.open("channel").leaf("index", 2).close("channel");
    out.close("group");
  }
  out.close("outputs");
  tracks(context, layout, "a");
  out.close("audio").close("media").close("sequence").close("xmeml");
  return out.text() + "\n";
}
