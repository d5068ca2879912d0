// Loads the core's cut of a range into the page's media element. A cut arrives while ffmpeg
// writes it (fragmented MP4): where this web view's MediaSource takes its tracks, the pieces are
// appended as they arrive and the clip starts with the first fragment; elsewhere the core is
// asked for the plain form of the cut, which is read whole and played from a blob address.

import { unplayableMediaMessage } from "../model/media";
import {
  AppendQueue,
  canStream,
  fragmentedType,
  joined,
  type Bytes,
  type TypeSupport,
} from "../model/fragments";
import { askPreview, wholePreview } from "./fetchPreview";

export type LoadedPreview =
  | {
      ok: true;
      /** The element's address (MediaSource or blob), to revoke when the clip goes. */
      url: string;
      streamed: boolean;
    }
  | { ok: false; message: string };

/** The page's MediaSource, where it has one. */
export interface MediaSourceKind extends TypeSupport {
  new (): MediaSource;
}

export interface LoadDeps {
  fetcher?: typeof fetch;
  mediaSource?: MediaSourceKind;
  /** Told when a stream breaks after playing began (not when it is aborted). */
  onBroken?: () => void;
}

function pageMediaSource(): MediaSourceKind | undefined {
  return typeof MediaSource === "undefined" ? undefined : MediaSource;
}

/** Reads until the cut's tracks are known (or it ends): those bytes, and what the type is. */
async function readHead(reader: ReadableStreamDefaultReader<Bytes>) {
  const pieces: Bytes[] = [];
  let type: string | null | undefined;
  let done = false;
  while (type === undefined && !done) {
    const next = await reader.read();
    done = next.done;
    if (next.value) pieces.push(next.value);
    type = fragmentedType(joined(pieces));
  }
  return { pieces, type: type ?? null, done };
}

function opened(source: MediaSource): Promise<void> {
  return new Promise((resolve) =>
    source.addEventListener("sourceopen", () => resolve(), { once: true }),
  );
}

/**
 * Points `media` at the cut of `start`..`end` (streamed or whole), or says why it cannot be
 * played, in the same words as for a cut read whole.
 */
export async function loadPreview(
  media: HTMLMediaElement,
  path: string,
  start: number,
  end: number,
  signal: AbortSignal,
  deps: LoadDeps = {},
): Promise<LoadedPreview> {
  const Source = "mediaSource" in deps ? deps.mediaSource : pageMediaSource();
  if (Source === undefined) return loadWhole(media, path, start, end, signal, deps);
  const answer = await askPreview(path, start, end, signal, deps.fetcher);
  if (!answer.ok) return answer;
  const body = answer.response.body;
  if (body === null) return { ok: false, message: unplayableMediaMessage(path) };
  const reader = (body as ReadableStream<Bytes>).getReader();
  try {
    const head = await readHead(reader);
    // Another clip was asked for meanwhile: the element is its now.
    if (signal.aborted) throw new Error("aborted");
    if (!canStream(head.type, Source)) {
      // Its tracks are not ones this MediaSource takes: the plain form, read whole.
      void reader.cancel().catch(() => undefined);
      return await loadWhole(media, path, start, end, signal, deps);
    }
    console.debug(`[media] playing the cut as it arrives: ${head.type}`);
    const source = new Source();
    const url = URL.createObjectURL(source);
    media.src = url;
    await opened(source);
    const buffer = source.addSourceBuffer(head.type as string);
    const queue = new AppendQueue(buffer, () => {
      if (source.readyState === "open") source.endOfStream();
    });
    buffer.addEventListener("updateend", () => queue.updated());
    head.pieces.forEach((p) => queue.push(p));
    if (head.done) queue.end();
    else void feed(reader, queue, signal, deps.onBroken);
    return { ok: true, url, streamed: true };
  } catch {
    void reader.cancel().catch(() => undefined);
    return { ok: false, message: unplayableMediaMessage(path) };
  }
}

/** Today's cut: one plain MP4, read whole and played from a blob address. */
async function loadWhole(
  media: HTMLMediaElement,
  path: string,
  start: number,
  end: number,
  signal: AbortSignal,
  deps: LoadDeps,
): Promise<LoadedPreview> {
  const answer = await askPreview(path, start, end, signal, deps.fetcher, true);
  if (!answer.ok) return answer;
  let blob: Blob;
  try {
    blob = await answer.response.blob();
  } catch {
    return { ok: false, message: unplayableMediaMessage(path) };
  }
  if (signal.aborted) return { ok: false, message: unplayableMediaMessage(path) };
  const whole = wholePreview(path, blob);
  if (!whole.ok) return whole;
  const url = URL.createObjectURL(whole.blob);
  media.src = url;
  media.load();
  return { ok: true, url, streamed: false };
}

async function feed(
  reader: ReadableStreamDefaultReader<Bytes>,
  queue: AppendQueue,
  signal: AbortSignal,
  onBroken?: () => void,
) {
  try {
    for (;;) {
      const next = await reader.read();
      if (signal.aborted) return;
      if (next.done) {
        queue.end();
        return;
      }
      queue.push(next.value);
    }
  } catch {
    if (!signal.aborted) onBroken?.();
  }
}
