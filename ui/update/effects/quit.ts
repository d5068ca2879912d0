// Leaving the application to install a downloaded update.

import { closeMainWindow } from "../../bridge";

/** Ends the application: the shell quits when its only window closes. */
export function quitApplication(): void {
  try {
    closeMainWindow();
  } catch (error) {
    console.error("[update] could not close the window:", error);
  }
}
