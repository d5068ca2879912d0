// What the search's results can do in the view that is shown. The narrative view offers its
// open cut ("Add to cut"), the soundbites view the version its tab shows ("Star"); the transcripts
// view takes the line a "Read" asked for. Kept apart from the project's store: none of it is
// saved, and each view registers only while it is shown.

import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";
import type { StarTarget as SelectionTarget } from "../../../soundbites/lists";
import type { ClipSource } from "../../narrative/model/appendClip";

export interface CutTarget {
  /** Adds the line as a clip; the title of the section it went to, or null when it could not. */
  addToCut(source: ClipSource): string | null;
}

export interface ReadRequest {
  transcriptId: string;
  segmentId: string;
}

interface SearchTargets {
  cut: CutTarget | null;
  star: SelectionTarget | null;
  read: ReadRequest | null;
}

export const searchTargets = createStore<SearchTargets>()(() => ({
  cut: null,
  star: null,
  read: null,
}));

export function useSearchTargets<T>(select: (targets: SearchTargets) => T): T {
  return useStore(searchTargets, select);
}

/** Registers `cut` while the caller is shown; the returned function takes it back. */
export function offerCut(cut: CutTarget): () => void {
  searchTargets.setState({ cut });
  return () => {
    if (searchTargets.getState().cut === cut) searchTargets.setState({ cut: null });
  };
}

export function offerStar(star: SelectionTarget): () => void {
  searchTargets.setState({ star });
  return () => {
    if (searchTargets.getState().star === star) searchTargets.setState({ star: null });
  };
}

export function requestRead(request: ReadRequest): void {
  searchTargets.setState({ read: request });
}

/** The request once: later renders of the reader do not jump back to it. */
export function takeReadRequest(request: ReadRequest): void {
  if (searchTargets.getState().read === request) searchTargets.setState({ read: null });
}
