// The update check the application runs once at start.

import { errorText } from "../../model/errorText";
import { appStore } from "../../store";
import { checkForUpdate } from "./checkForUpdate";

/** Runs the update check once at start; a failure only records why. */
export async function runStartupUpdateCheck(store = appStore): Promise<void> {
  try {
    const manifest = await checkForUpdate();
    store.getState().setUpdateCheckFailure(null);
    if (manifest) store.getState().setAvailableUpdate(manifest);
  } catch (error) {
    store.getState().setUpdateCheckFailure(errorText(error, "Update check failed"));
  }
}
