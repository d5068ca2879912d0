// Transcripts made elsewhere brought into the current project, and a transcript's text saved.

import type { StoreApi } from "zustand/vanilla";
import { errorText } from "../../model/errorText";
import type { Transcript } from "../../model/types";
import type { AppStore } from "../../store/appStore";
import { estimateSpokenSeconds, parsePlainTranscript } from "../plainText";
import { fileNameOf } from "../queue";
import { parseSrtTranscript } from "../srt";
import { formatTranscriptText, transcriptTextFileName } from "../transcriptText";
import { stripBom } from "../words";
import { pickedPaths, type CoreCall, type FailureAlert } from "./core";
import { probeMedia } from "./mediaFacts";

export interface TranscriptFileDeps {
  store: StoreApi<AppStore>;
  core: CoreCall;
}

const IMPORT_SPEAKER = "Speaker";

const SRT_DIALOG = {
  title: "Select SRT file",
  readOnly: true,
  filters: [{ name: "SRT", extensions: ["srt"] }],
};

const TEXT_DIALOG = {
  title: "Select text transcript",
  readOnly: true,
  filters: [{ name: "Text", extensions: ["txt", "text"] }],
};

const MEDIA_DIALOG = {
  title: "Select the corresponding media file",
  readOnly: true,
  filters: [{ name: "Media", extensions: ["mp4", "mov", "wav", "mp3", "m4a", "mxf"] }],
};

type Parse = (text: string, sourceFileName: string, mediaFilePath: string) => Transcript;

/**
 * Picks a transcript file, reads it, asks for its media file (optional) and adds the parsed
 * transcript. Returns the alert to show when it failed, else null. Nothing is added on failure.
 */
async function importTranscript(
  { store, core }: TranscriptFileDeps,
  dialog: typeof SRT_DIALOG,
  parse: Parse,
): Promise<FailureAlert | null> {
  const projectId = store.getState().currentProjectId;
  try {
    const [path] = pickedPaths(await core("pick_open", { opts: dialog }));
    if (path === undefined) return null;
    const text = await core("read_text_file", { path });
    const [mediaPath = ""] = pickedPaths(await core("pick_open", { opts: MEDIA_DIALOG }));
    const parsed = parse(text, fileNameOf(path), mediaPath);
    const mediaFacts = await probeMedia(core, mediaPath);
    const transcript = mediaFacts ? { ...parsed, mediaFacts } : parsed;
    // The dialogs are modal, but the project must still be the one the import was started in.
    if (store.getState().currentProjectId !== projectId) return null;
    store.getState().addTranscript(transcript);
    return null;
  } catch (error) {
    const message = errorText(error, "Unknown error");
    return { title: "Import failed", message: `Import failed: ${message}` };
  }
}

export function importSrtTranscript(deps: TranscriptFileDeps): Promise<FailureAlert | null> {
  return importTranscript(deps, SRT_DIALOG, (text, name, media) =>
    parseSrtTranscript(text, name, media, IMPORT_SPEAKER),
  );
}

export function importTextTranscript(deps: TranscriptFileDeps): Promise<FailureAlert | null> {
  return importTranscript(deps, TEXT_DIALOG, (raw, name, media) => {
    // A byte-order mark is how the file was encoded, not part of what was said.
    const text = stripBom(raw);
    return parsePlainTranscript(text, name, media, IMPORT_SPEAKER, estimateSpokenSeconds(text));
  });
}

/**
 * Links a media file, picked by the user, to a transcript of the current project (one that was
 * imported without media, or whose media moved), with the facts probing gives. Returns the alert
 * to show when it failed, else null.
 */
export async function linkTranscriptMedia(
  { store, core }: TranscriptFileDeps,
  transcriptId: string,
): Promise<FailureAlert | null> {
  const projectId = store.getState().currentProjectId;
  try {
    const [mediaPath] = pickedPaths(await core("pick_open", { opts: MEDIA_DIALOG }));
    if (mediaPath === undefined) return null;
    const facts = await probeMedia(core, mediaPath);
    if (store.getState().currentProjectId !== projectId) return null;
    store.getState().linkTranscriptMedia(transcriptId, mediaPath, facts);
    return null;
  } catch (error) {
    return { title: "Link media failed", message: errorText(error, "Unknown error") };
  }
}

/**
 * Saves a transcript of the current project as text where the user chooses. A failed write is
 * returned as the "Export failed" alert, so it never looks like a success.
 */
export async function downloadTranscriptText(
  { store, core }: TranscriptFileDeps,
  transcriptId: string,
): Promise<FailureAlert | null> {
  const transcript = store
    .getState()
    .currentProject()
    ?.transcripts.find((t) => t.id === transcriptId);
  if (!transcript) return null;
  let path: string | null;
  try {
    path = await core("pick_save", {
      opts: {
        defaultPath: transcriptTextFileName(transcript.sourceFileName),
        filters: [{ name: "Text File", extensions: ["txt"] }],
      },
    });
  } catch (error) {
    return { title: "Export failed", message: errorText(error, "Unknown error") };
  }
  if (path === null) return null;
  try {
    await core("write_text_file", { path, contents: formatTranscriptText(transcript) });
    return null;
  } catch (error) {
    console.error("[export]", path, error);
    return { title: "Export failed", path, message: errorText(error, "Unknown error") };
  }
}
