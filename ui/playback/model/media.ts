// Where the page's player reads a media file, and what it tells the editor when it cannot.

/**
 * The address the core serves a granted media file at, relative to the page so it is always
 * the page's own origin (the content policy admits media from nowhere else).
 */
export function mediaAddress(path: string): string {
  return `/__media?path=${encodeURIComponent(path)}`;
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
