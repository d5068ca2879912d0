// Probing media files for the facts timelines need (start timecode, sound), through the core.
// A file that cannot be probed keeps its transcript usable: the facts are simply missing.

import type { StoreApi } from "zustand/vanilla";
import type { MediaFacts } from "../../model/types";
import type { AppStore } from "../../store/appStore";
import type { CoreCall } from "./core";

/** The facts of one media file, or undefined when it has none to give (the reason is logged). */
export async function probeMedia(core: CoreCall, path: string): Promise<MediaFacts | undefined> {
  if (!path) return undefined;
  try {
    return await core("probe_media", { path });
  } catch (error) {
    console.warn("[media] could not probe", path, error);
    return undefined;
  }
}

/** Transcripts already asked about in this run, by id and media path: each is probed once. */
const probedOnce = new Set<string>();

/**
 * Probes each transcript of the current project that has media but no facts yet, once per run
 * of the application, and keeps what it finds. Used before exports, so that projects made
 * before probing existed get their media's timecode too.
 */
export async function probeUnprobedMedia(store: StoreApi<AppStore>, core: CoreCall): Promise<void> {
  const project = store.getState().currentProject();
  if (!project) return;
  const waiting = project.transcripts.filter((transcript) => {
    const key = `${transcript.id}\n${transcript.mediaFilePath}`;
    if (transcript.mediaFacts || !transcript.mediaFilePath || probedOnce.has(key)) return false;
    probedOnce.add(key);
    return true;
  });
  await Promise.all(
    waiting.map(async (transcript) => {
      const facts = await probeMedia(core, transcript.mediaFilePath);
      // The project may have been closed or the media relinked meanwhile.
      const now = store.getState().currentProject();
      const same =
        now?.id === project.id ? now.transcripts.find((t) => t.id === transcript.id) : undefined;
      if (facts && same && same.mediaFilePath === transcript.mediaFilePath && !same.mediaFacts) {
        store.getState().setTranscriptMediaFacts(transcript.id, facts);
      }
    }),
  );
}

/** Forgets which transcripts were probed (for tests). */
export function forgetProbedMedia(): void {
  probedOnce.clear();
}
