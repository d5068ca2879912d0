// Searches of the open project on the page's event thread, a few milliseconds at a time. The
// indexes live here for the page's lifetime, one per version of each transcript's lines.

import { nextTurn } from "../../../bridge/transport";
import type { Transcript } from "../../types";
import { LineIndexCache } from "../lineIndex";
import { parseQuery } from "../query";
import { searchTranscripts, type SearchProgress } from "../run";

const cache = new LineIndexCache();
const TURN_MS = 8;
const WARM_STEP = 200;
// A page that is not shown gets no frames: the search goes on after this long all the same.
const FRAME_WAIT_MS = 50;

/** Until the next frame has been drawn (or a while has passed), then a turn of its own. */
function nextFrame(): Promise<void> {
  if (typeof requestAnimationFrame !== "function") return nextTurn();
  return new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, FRAME_WAIT_MS);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      resolve();
    });
  }).then(nextTurn);
}

// Turns follow each other as messages, which can hold back the page's drawing for as long as
// they come: every so often a turn waits for a frame instead.
const FRAME_EVERY_MS = 32;

function pacedTurns(): () => Promise<void> {
  let drawn = performance.now();
  return async () => {
    if (performance.now() - drawn < FRAME_EVERY_MS) return nextTurn();
    await nextFrame();
    drawn = performance.now();
  };
}

/** Starts a search; the returned function cancels it (nothing is reported after that). */
export function startSearch(
  transcripts: readonly Transcript[],
  text: string,
  onProgress: (progress: SearchProgress) => void,
): () => void {
  const controller = new AbortController();
  const query = parseQuery(text);
  searchTranscripts(transcripts, query, cache, {
    signal: controller.signal,
    now: () => performance.now(),
    yieldTurn: pacedTurns(),
    yieldToDraw: nextFrame,
    turnMs: TURN_MS,
    onProgress: (progress) => {
      if (!controller.signal.aborted) onProgress(progress);
    },
  }).catch((error: unknown) => console.error("[search]", error));
  return () => controller.abort();
}

/** Makes the indexes not made yet, in turns, so the first search finds them ready. */
export function warmSearchIndexes(transcripts: readonly Transcript[]): () => void {
  let stopped = false;
  const yieldTurn = pacedTurns();
  void (async () => {
    for (const transcript of transcripts) {
      let since = performance.now();
      while (!stopped && !cache.advance(transcript, WARM_STEP)) {
        if (performance.now() - since < TURN_MS) continue;
        await yieldTurn();
        since = performance.now();
      }
      if (stopped) return;
      await yieldTurn();
    }
  })().catch((error: unknown) => console.error("[search]", error));
  return () => {
    stopped = true;
  };
}
