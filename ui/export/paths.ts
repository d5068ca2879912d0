// File URLs of media paths as the editing application resolves them.

/** The last "/"-separated component, or the whole path when that component is empty. */
export function lastPathComponent(path: string): string {
  const last = path.slice(path.lastIndexOf("/") + 1);
  return last === "" ? path : last;
}

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/**
 * Percent-encodes every byte of the UTF-8 form except ASCII letters, digits and - _ . ! ~ * ' ( )
 * with upper-case hex digits — exactly the set encodeURIComponent keeps. A lone surrogate (no
 * UTF-8 form) becomes the replacement character, as paths from the core already do.
 */
export function percentEncode(text: string): string {
  return encodeURIComponent(text.replace(LONE_SURROGATE, "\uFFFD"));
}

/**
 * The URL of a media file. Offline clips carry the file name only, so the editor relinks them
 * by hand. A path without a leading "/" (a bare file name standing in for a missing media path)
 * still gets the "/" after the host: "file://localhosta.mp4" would name another host.
 */
export function mediaPathUrl(path: string, offline: boolean): string {
  if (offline) return `file:///${percentEncode(lastPathComponent(path))}`;
  const encoded = path.split("/").map(percentEncode).join("/");
  return `file://localhost${encoded.startsWith("/") ? "" : "/"}${encoded}`;
}

/**
 * The name a transcript's media goes by while none is linked (an import without media): the
 * transcript's own name without the subtitle or text file's extension. Such media is written
 * as an offline clip of that name, never as the transcript file's path or the root folder.
 */
export function unlinkedMediaName(sourceFileName: string): string {
  const dot = sourceFileName.lastIndexOf(".");
  const stem = dot > 0 ? sourceFileName.slice(0, dot) : sourceFileName;
  return stem.trim() === "" ? "Untitled" : stem;
}

// C0 and C1 controls, DEL, and the line and paragraph separators: none belongs in a file name.
// eslint-disable-next-line no-control-regex
const NAME_CONTROLS = /[\u0000-\u001f\u007f-\u009f\u2028\u2029]+/g;

/**
 * A file name built from names typed elsewhere (a project's, a transcript's) as one file in the
 * folder it is written to: a "/" would lead the file into another folder, a control has no
 * place in a name, and the core refuses to write any name that holds "..". Names without any
 * of these are returned as they are.
 */
export function exportFileName(name: string): string {
  return name
    .replace(/\//g, "-")
    .replace(NAME_CONTROLS, " ")
    .replace(/\.{2,}/g, ".");
}
