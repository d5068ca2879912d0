// The times documents print for a clip: in its media's own start timecode when the media has
// one and the project asks for it, else counted from the start of the media as always.

import { formatTimecode } from "../../model/helpers";
import type { ProjectSettings, Transcript } from "../../model/types";
import { sourceLabelAt, sourceStartOf } from "../sourceTimecode";

export type TimeLabel = (seconds: number) => string;

/** Source timecode labels for the transcript's media, or null when the document keeps its own. */
export function sourceTimeLabels(
  transcript: Transcript | undefined,
  settings: Pick<ProjectSettings, "frameRate" | "sourceTimecodeInDocuments">,
): TimeLabel | null {
  if (settings.sourceTimecodeInDocuments === false) return null;
  const start = sourceStartOf(transcript?.mediaFacts, settings.frameRate);
  return start ? (seconds) => sourceLabelAt(start, seconds) : null;
}

/** The labels a document prints: the source timecode's, or the media-relative ones. */
export function documentTimeLabels(
  transcript: Transcript | undefined,
  settings: Pick<ProjectSettings, "frameRate" | "sourceTimecodeInDocuments">,
): TimeLabel {
  return (
    sourceTimeLabels(transcript, settings) ??
    ((seconds) => formatTimecode(seconds, settings.frameRate))
  );
}
