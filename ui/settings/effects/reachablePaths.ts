// What the grant store lets the application reach, through the core.

import { invoke, type ResultOf } from "../../bridge";

export type ReachablePath = ResultOf<"list_reachable_paths">[number];

export function listReachablePaths(): Promise<ReachablePath[]> {
  return invoke("list_reachable_paths");
}

export async function revokeReachablePath(path: string): Promise<void> {
  await invoke("revoke_reachable_path", { path });
}
