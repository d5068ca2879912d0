// A rough cut as a CMX 3600 edit decision list. Events are counted in frames, not in display
// timecode: source frames are the same as the timeline's clip in/out points, and each event
// records exactly as many frames as it takes from its source, so a conform never reads a speed
// change or drifts off its words.

import type { Narrative, ProjectSettings, Transcript } from "../../model/types";
import { capCodePoints, oneLine } from "../../model/textLines";
import { secondsToFrames } from "../frames";
import { snapToWords } from "../words";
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
      const range =
        transcript && transcript.words?.length > 0
          ? snapToWords(clip.startTime, clip.endTime, transcript.words)
          : { start: clip.startTime, end: clip.endTime };
      const sourceIn = secondsToFrames(range.start, rate);
      const sourceOut = secondsToFrames(range.end, rate);
      const recordOut = record + (sourceOut - sourceIn);
      const reel = reels.reelFor(
        transcript?.mediaFilePath || clip.sourceFileName || "",
        clip.sourceFileName ?? "",
      );
      const times = [sourceIn, sourceOut, record, recordOut]
        .map((frames) => edlTimecode(frames, mode))
        .join(" ");
      lines.push(
        `${String(event).padStart(3, "0")}  ${reel} AA/V  C        ${times}`,
        `* FROM CLIP NAME: ${freeText(clip.sourceFileName)}`,
        `* SPEAKER: ${freeText(clip.speakerName)}`,
        "",
      );
      record = recordOut;
    }
  }
  // The last event's empty line makes the list end with a line feed.
  return lines.join("\n");
}
