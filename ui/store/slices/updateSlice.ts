// The self-update offered to the editor: what the last check found and the download's state.

import type { DownloadProgress, UpdateManifest } from "../../model/types";
import type { SliceTools } from "./changes";

export interface UpdateState {
  availableUpdate: UpdateManifest | null;
  updateProgress: DownloadProgress | null;
  updateError: string | null;
  updateCheckFailure: string | null;
}

export interface UpdateActions {
  setAvailableUpdate(manifest: UpdateManifest | null): void;
  setUpdateProgress(progress: DownloadProgress | null): void;
  setUpdateError(message: string | null): void;
  setUpdateCheckFailure(message: string | null): void;
  clearUpdate(): void;
}

export function initialUpdateState(): UpdateState {
  return {
    availableUpdate: null,
    updateProgress: null,
    updateError: null,
    updateCheckFailure: null,
  };
}

export function createUpdateSlice({ set }: SliceTools): UpdateActions {
  return {
    setAvailableUpdate: (manifest) => set({ availableUpdate: manifest }),
    setUpdateProgress: (progress) => set({ updateProgress: progress }),
    setUpdateError: (message) => set({ updateError: message }),
    setUpdateCheckFailure: (message) => set({ updateCheckFailure: message }),
    clearUpdate: () => set({ updateProgress: null, updateError: null }),
  };
}
