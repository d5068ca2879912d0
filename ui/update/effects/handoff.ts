import { invoke } from "../../bridge";

/** Whether this build can install a verified update, and if not, how it is updated instead. */
export interface UpdateHandoff {
  available: boolean;
  howToUpdate?: string;
}

/**
 * Asks the core. When the question itself fails, the download is offered: the core refuses it
 * with the same explanation if it cannot be installed.
 */
export async function getUpdateHandoff(): Promise<UpdateHandoff> {
  try {
    return await invoke("get_update_handoff");
  } catch (error) {
    console.error("[update] could not ask how updates are installed:", error);
    return { available: true };
  }
}
