// Reads a CMX 3600 edit decision list back into frame counts, independently of the writer:
// event lines with their four times, drop-frame labels (";" before the frames) counted as SMPTE
// drop-frame at 30 labels per second. The record side follows the list's FCM line; the source
// side is in the source's own timecode, which may count differently (a drop-frame camera in a
// 25 fps list): `sourceTimebase` reads it. Lines end wherever the most lenient reader would end
// them (CR, LF, NEL, VT, FF, U+2028, U+2029), so a line break smuggled into a name shows up as
// the line it would make.

export interface EdlEvent {
  number: number;
  reel: string;
  sourceIn: number;
  sourceOut: number;
  recordIn: number;
  recordOut: number;
}

export interface EdlList {
  title: string;
  dropFrame: boolean;
  events: EdlEvent[];
  /** Every line that sets the frame-count mode, the head's one included. */
  fcmLines: string[];
  /** Every comment line ("* …"), in order. */
  comments: string[];
}

const EVENT = /^(\d{3,}) {2}(.{8}) AA\/V {2}C {8}(\S+) (\S+) (\S+) (\S+)$/;
// eslint-disable-next-line no-control-regex -- vertical tab and form feed end lines for some
const LINE_END = /\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]/;
const LABEL = /^(\d{2}):(\d{2}):(\d{2})([:;])(\d{2})$/;

/** The frame count of a label at the given labels per second. */
export function labelToFrames(label: string, timebase: number): number {
  const match = LABEL.exec(label);
  if (!match) throw new Error(`not a timecode: ${label}`);
  const [hh, mm, ss, ff] = [match[1], match[2], match[3], match[5]].map(Number) as number[];
  const totalMinutes = (hh as number) * 60 + (mm as number);
  const labelled = (totalMinutes * 60 + (ss as number)) * timebase + (ff as number);
  if (match[4] !== ";") return labelled;
  if (timebase !== 30) throw new Error(`drop-frame label at ${timebase}`);
  if ((ss as number) === 0 && (ff as number) < 2 && totalMinutes % 10 !== 0) {
    throw new Error(`dropped label: ${label}`);
  }
  return labelled - 2 * (totalMinutes - Math.floor(totalMinutes / 10));
}

export function readEdl(text: string, timebase: number, sourceTimebase = timebase): EdlList {
  const lines = text.split(LINE_END);
  const title = /^TITLE: (.*)$/.exec(lines[0] ?? "")?.[1];
  if (title === undefined) throw new Error("no title line");
  const fcm = lines[1];
  if (fcm !== "FCM: DROP FRAME" && fcm !== "FCM: NON-DROP FRAME") throw new Error("no FCM line");
  const events: EdlEvent[] = [];
  const fcmLines = lines.filter((line) => line.startsWith("FCM:"));
  const comments = lines.filter((line) => line.startsWith("*"));
  for (const line of lines.slice(2)) {
    const match = EVENT.exec(line);
    if (!match) continue;
    const [, number, reel, ...times] = match as unknown as string[];
    const dropLabels = times.slice(2).map((time) => time.includes(";"));
    if (dropLabels.some((drop) => drop !== (fcm === "FCM: DROP FRAME"))) {
      throw new Error(`labels do not match ${fcm}: ${line}`);
    }
    if (times[0]!.includes(";") !== times[1]!.includes(";")) {
      throw new Error(`source labels of two kinds: ${line}`);
    }
    const [sourceIn, sourceOut, recordIn, recordOut] = times.map((time, index) =>
      labelToFrames(time, index < 2 ? sourceTimebase : timebase),
    ) as number[];
    events.push({
      number: Number(number),
      reel: reel as string,
      sourceIn: sourceIn as number,
      sourceOut: sourceOut as number,
      recordIn: recordIn as number,
      recordOut: recordOut as number,
    });
  }
  return { title, dropFrame: fcm === "FCM: DROP FRAME", events, fcmLines, comments };
}
