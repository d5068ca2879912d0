import { appVersion, invoke } from "../../bridge";
import type { UpdateManifest } from "../../model/types";
import { isNewerVersion, validateManifest } from "../manifest";

/** The verified manifest of a newer release, or null when there is none. */
export async function checkForUpdate(): Promise<UpdateManifest | null> {
  const answer = await invoke("fetch_update_manifest");
  if (answer === null) return null;
  const manifest = validateManifest(answer);
  const own = await appVersion();
  // Without a known own version the core's comparison (it answers null unless newer) stands.
  if (own !== null && !isNewerVersion(manifest.version, own)) return null;
  return manifest;
}
