// The model lists' view of the store: stored keys, the model on this machine, and the current
// project's "Keep this project on this machine".

import type { ModelAccess } from "../ai/models";
import { isKeptOnThisMachine } from "../model/localOnly";
import type { LocalServices, Project } from "../model/types";
import type { AppState } from "./appStore";

/** The model on this machine counts once both its address and its name are set. */
export function localModelName(services: LocalServices): string {
  return services.modelUrl.trim() !== "" ? services.modelName.trim() : "";
}

export function modelAccessOf(
  state: Pick<AppState, "apiKeyStatus" | "localServices">,
  project: Pick<Project, "settings"> | undefined,
): ModelAccess {
  return {
    ...state.apiKeyStatus,
    localModel: localModelName(state.localServices),
    localOnly: isKeptOnThisMachine(project),
  };
}
