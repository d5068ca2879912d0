import { invoke, listen } from "../../bridge";
import type { DownloadProgress, UpdateManifest } from "../../model/types";
import { isWellFormedVersion } from "../manifest";

export const PROGRESS_EVENT = "update://progress";

/**
 * Downloads, verifies and opens the release of `manifest` through the core, reporting each
 * progress event. Answers the path of the verified disk image.
 */
export async function downloadUpdate(
  manifest: UpdateManifest,
  onProgress: (progress: DownloadProgress) => void,
): Promise<string> {
  if (!isWellFormedVersion(manifest.version)) {
    throw new Error("Refusing to download: manifest version is malformed");
  }
  const stop = listen<DownloadProgress>(PROGRESS_EVENT, onProgress);
  try {
    const path = await invoke("download_verified_dmg", {
      url: manifest.url,
      expectedSha256: manifest.sha256,
      expectedVersion: manifest.version,
    });
    await invoke("open_downloaded_update");
    return path;
  } finally {
    stop();
  }
}
