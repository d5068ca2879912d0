// A rough cut as a CMX 3600 edit decision list. Events are counted in frames, not in display
// timecode: source frames are the same as the timeline's clip in/out points, and each event
// records exactly as many frames as it takes from its source, so a conform never reads a speed
// change or drifts off its words.

import type { Narrative, ProjectSettings, Transcript } from "../../model/types";
import { capCodePoints, oneLine } from "../../model/textLines";
import { secondsToFrames } from "../frames";
import { unlinkedMediaName } from "../paths";
import { sourceLabelAt, sourceStartOf } from "../sourceTimecode";
import { clipMediaRange } from "../words";
import { ReelTable } from "./reels";
import { edlTimecode, edlTimecodeMode, firstHourFrames } from "./timecode";

// A conform reads the list line by line: a line break in a name would start a line of its own,
// which could be an event or an FCM line the conform then obeys. The clip-name comment is
// how a conform finds the media whose reels collide, so it must hold every real file name whole:
// a file name has at most 255 bytes on the file systems editors use, and so at most 255 code
// points. The same cap keeps a runaway title or label (a pasted paragraph) from making a line
// of kilobytes, which list tools cut or refuse.
const FREE_TEXT_CODE_POINTS = 255;

function freeText(text: string | null | undefined): string {
  return capCodePoints(oneLine(text), FREE_TEXT_CODE_POINTS);
}

export function writeEdl(
  narrative: Narrative,
  settings: ProjectSettings,
  title: string,
  transcripts: readonly Transcript[],
): string {
  const rate = settings.frameRate;
  const mode = edlTimecodeMode(rate);
  const byId = new Map(transcripts.map((transcript) => [transcript.id, transcript]));
  const reels = new ReelTable();
  const lines = [
    `TITLE: ${freeText(title)}`,
    mode.dropFrame ? "FCM: DROP FRAME" : "FCM: NON-DROP FRAME",
    "",
  ];
  let event = 0;
  let record = firstHourFrames(mode);
  for (const section of narrative.sections) {
    for (const clip of section.clips) {
      event += 1;
      const transcript = byId.get(clip.transcriptId);
      const range = clipMediaRange(clip, transcript);
      const sourceIn = secondsToFrames(range.start, rate);
      const sourceOut = secondsToFrames(range.end, rate);
      const recordOut = record + (sourceOut - sourceIn);
      // A transcript without media is an offline source of its own name, not the subtitle file.
      const unlinked = transcript !== undefined && !transcript.mediaFilePath;
      const clipName = unlinked
        ? unlinkedMediaName(transcript.sourceFileName)
        : (clip.sourceFileName ?? "");
      const reel = reels.reelFor(
        unlinked
          ? `\0unlinked:${transcript.id}`
          : transcript?.mediaFilePath || clip.sourceFileName || "",
        clipName,
      );
      // Media with a start timecode is conformed by it: the source side is in the media's own
      // timecode, the record side in the list's.
      const start = sourceStartOf(transcript?.mediaFacts, rate);
      const sourceSide = start
        ? [sourceLabelAt(start, range.start), sourceLabelAt(start, range.end)]
        : [edlTimecode(sourceIn, mode), edlTimecode(sourceOut, mode)];
      const times = [...sourceSide, edlTimecode(record, mode), edlTimecode(recordOut, mode)].join(
        " ",
      );
      lines.push(
        `${String(event).padStart(3, "0")}  ${reel} AA/V  C        ${times}`,
        `* FROM CLIP NAME: ${freeText(clipName)}`,
        `* SPEAKER: ${freeText(clip.speakerName)}`,
        "",
      );
      record = recordOut;
    }
  }
  // The last event's empty line makes the list end with a line feed.
  return lines.join("\n");
}
