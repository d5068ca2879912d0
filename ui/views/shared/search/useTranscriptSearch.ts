// The results of what is typed, over the open project's transcripts. Each new text (or a change
// of the transcripts) cancels the search before it, so only the latest one reports.

import { useEffect, useMemo, useState } from "react";
import { parseQuery, type Query, type SearchProgress } from "../../../model/search";
import { startSearch } from "../../../model/search/effects/projectSearch";
import type { Transcript } from "../../../model/types";

export interface SearchState {
  query: Query;
  progress: SearchProgress;
  /** The results are those of an earlier text, shown until the current search reports. */
  stale: boolean;
}

const NOTHING: SearchProgress = { hits: [], done: true };

export function useTranscriptSearch(
  transcripts: readonly Transcript[] | undefined,
  text: string,
): SearchState {
  const query = useMemo(() => parseQuery(text), [text]);
  const searchable = query.terms.length > 0 && transcripts !== undefined;
  const [found, setFound] = useState<{ query: Query; progress: SearchProgress } | null>(null);
  useEffect(() => {
    if (!searchable || !transcripts) return undefined;
    return startSearch(transcripts, text, (progress) => setFound({ query, progress }));
  }, [searchable, transcripts, text, query]);
  if (!searchable) return { query, progress: NOTHING, stale: false };
  // Until the new search reports, the last results stay (marked as not done), so the list does
  // not flash empty on every keystroke.
  if (found === null) return { query, progress: { hits: [], done: false }, stale: false };
  if (found.query !== query) {
    return { query: found.query, progress: { ...found.progress, done: false }, stale: true };
  }
  return { ...found, stale: false };
}
