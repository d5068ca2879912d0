// Fetches the core's cut of a range as bytes the page can play from a blob address.

import { previewAddress, unplayableMediaMessage } from "../model/media";

export type PreviewResult = { ok: true; blob: Blob } | { ok: false; message: string };

/**
 * The cut of `start`..`end` of a media file, or the message to show: the core's own refusal
 * (a file never granted, times it will not cut, a range that is too long), or that the file
 * could not be played when the cut itself failed.
 */
export async function fetchPreview(
  path: string,
  start: number,
  end: number,
  signal?: AbortSignal,
  fetcher: typeof fetch = fetch,
): Promise<PreviewResult> {
  const answer = await askPreview(path, start, end, signal, fetcher);
  if (!answer.ok) return answer;
  return wholePreview(path, await answer.response.blob());
}

export type PreviewAnswer = { ok: true; response: Response } | { ok: false; message: string };

/** The core's answer for the range, when it is a cut; else the message to show. */
export async function askPreview(
  path: string,
  start: number,
  end: number,
  signal?: AbortSignal,
  fetcher: typeof fetch = fetch,
  whole = false,
): Promise<PreviewAnswer> {
  let response: Response;
  try {
    response = await fetcher(previewAddress(path, start, end, whole), { signal });
  } catch {
    return { ok: false, message: unplayableMediaMessage(path) };
  }
  if (!response.ok) {
    // The core words its refusals for the editor; a failed cut is logged there, not worded.
    const text = response.status >= 500 ? "" : (await response.text()).trim();
    return { ok: false, message: text !== "" ? text : unplayableMediaMessage(path) };
  }
  return { ok: true, response };
}

/** A cut read whole, or the message when it holds nothing. */
export function wholePreview(path: string, blob: Blob): PreviewResult {
  if (blob.size === 0) return { ok: false, message: unplayableMediaMessage(path) };
  return { ok: true, blob };
}
