// Where the page's player reads a media file, and what it tells the editor when it cannot.

/**
 * The address the core cuts a range of a granted media file at, relative to the page so it is
 * always the page's own origin. The web view's player cannot read the application's scheme, so
 * the page fetches this cut and plays it from a blob address: its time runs from 0 at `start`.
 * Times go with millisecond precision (the core reads plain decimals only).
 */
export function previewAddress(path: string, start: number, end: number, whole = false): string {
  const address = `/__preview?path=${encodeURIComponent(path)}&start=${start.toFixed(3)}&end=${end.toFixed(3)}`;
  // A plain MP4 rather than fragments, for a player that cannot take them as they arrive.
  return whole ? `${address}&whole=1` : address;
}

/** The last component of a path, for messages. */
export function fileNameOf(path: string): string {
  const parts = path.split("/");
  return parts[parts.length - 1] || path;
}

export const NO_MEDIA_MESSAGE = "This transcript has no media file to play.";

export function missingMediaMessage(path: string): string {
  return `The media file ${fileNameOf(path)} is missing. Move it back to ${path} or transcribe the file again from its new place.`;
}

export function unplayableMediaMessage(path: string): string {
  return `The media file ${fileNameOf(path)} could not be played. Its format may not be supported on this system.`;
}

export const PREPARING_MESSAGE = "Preparing preview…";

/** A range the player is asked to play: one clip, soundbite or transcript segment. */
export interface PlayRequest {
  /** Identifies the row that asked (a clip, soundbite or segment id). */
  key: string;
  mediaFilePath: string;
  startTime: number;
  endTime: number;
  /** What the panel shows as the title (a quote, a speaker). */
  title: string;
}

/**
 * Whether the player has reached the end of the range. A frame's worth early counts: the
 * element reports time in steps, and stopping at the last step before the end keeps the next
 * clip's first word from being heard.
 */
export function reachedEnd(currentTime: number, endTime: number): boolean {
  return currentTime >= endTime - 0.02;
}
