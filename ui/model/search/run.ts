// One search over every transcript of a project, in turns: indexes not made yet are made on the
// way, and after each turn of work the page gets its event thread back. A search whose signal
// is aborted (the editor typed on) stops at its next turn.

import type { Transcript } from "../types";
import type { LineIndexCache } from "./lineIndex";
import { matchLines, type LineMatch } from "./match";
import type { Query } from "./query";

export interface TranscriptHits {
  transcript: Transcript;
  lines: LineMatch[];
}

export interface SearchProgress {
  /** The transcripts with at least one found line so far, in project order. */
  hits: TranscriptHits[];
  done: boolean;
}

export interface SearchTurns {
  signal: AbortSignal;
  /** Milliseconds, any origin. */
  now(): number;
  /** Gives the event thread back; resolves when the search may go on. */
  yieldTurn(): Promise<void>;
  /**
   * Gives it back after a report, long enough for the results to be drawn (a stream of short
   * turns would otherwise keep the page from painting them). `yieldTurn` when absent.
   */
  yieldToDraw?(): Promise<void>;
  /** How long one turn may work. */
  turnMs?: number;
  /** Called after a turn that found something new, and once at the end. */
  onProgress(progress: SearchProgress): void;
}

const STEP = 200;

/** What a report hands out is not changed by later turns. */
function copyOf(hits: readonly TranscriptHits[]): TranscriptHits[] {
  return hits.map((hit) => ({ transcript: hit.transcript, lines: hit.lines.slice() }));
}

export async function searchTranscripts(
  transcripts: readonly Transcript[],
  query: Query,
  cache: LineIndexCache,
  turns: SearchTurns,
): Promise<SearchProgress | null> {
  const hits: TranscriptHits[] = [];
  if (query.terms.length === 0) {
    const empty = { hits, done: true };
    turns.onProgress(empty);
    return empty;
  }
  const turnMs = turns.turnMs ?? 8;
  let turnStart = turns.now();
  let unreported = false;
  const pause = async () => {
    if (turns.now() - turnStart < turnMs) return;
    const report = unreported;
    if (report) turns.onProgress({ hits: copyOf(hits), done: false });
    unreported = false;
    await (report && turns.yieldToDraw ? turns.yieldToDraw() : turns.yieldTurn());
    turnStart = turns.now();
  };
  for (const transcript of transcripts) {
    if (turns.signal.aborted) return null;
    let index = cache.get(transcript);
    while (!index) {
      index = cache.advance(transcript, STEP) ?? undefined;
      await pause();
      if (turns.signal.aborted) return null;
    }
    const count = index.firstOf.length - 1;
    let found: TranscriptHits | null = null;
    for (let from = 0; from < count; from += STEP) {
      const lines = matchLines(index, query, from, Math.min(count, from + STEP));
      if (lines.length > 0) {
        if (!found) {
          found = { transcript, lines: [] };
          hits.push(found);
        }
        found.lines.push(...lines);
        unreported = true;
      }
      await pause();
      if (turns.signal.aborted) return null;
    }
  }
  const final = { hits: copyOf(hits), done: true };
  turns.onProgress(final);
  return final;
}
