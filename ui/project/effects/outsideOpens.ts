// Project files opened from outside the application: taken from the core when it says some
// arrived (and once at start, for those that came with the launch), then shown as the home view
// shows a picked one.

import type { StoreApi } from "zustand";
import { invoke, listen } from "../../bridge";
import { errorText } from "../../model/errorText";
import type { AppStore } from "../../store/appStore";
import { planOutsideOpens } from "../outsideOpens";
import { loadRegisteredProjectsNoting } from "./files";
import { openListedProject } from "./opening";

export const OUTSIDE_OPENS_EVENT = "outside-opens";

/** Starts following the files opened from outside; returns the function that stops it. */
export function startOutsideOpens(store: StoreApi<AppStore>): () => void {
  let stopped = false;
  // One round at a time, so two launches close together open in the order they came.
  let queue: Promise<void> = Promise.resolve();

  const round = async () => {
    const opens = await invoke("take_outside_opens");
    if (opens.length === 0 || stopped) return;
    const { projects, unreadable } = await loadRegisteredProjectsNoting();
    if (stopped) return;
    const plan = planOutsideOpens(opens, projects, unreadable);
    let alert = plan.alert;
    if (alert === null && plan.open) {
      try {
        await openListedProject(store, plan.open.filePath);
      } catch (error) {
        // Changed since it was listed: it is not opened, as if the list had found it so.
        alert = errorText(error, "The project file could not be read");
      }
    }
    if (alert !== null) {
      const state = store.getState();
      state.setView("home");
      state.setHomeAlert(alert);
    }
  };
  const take = () => {
    queue = queue.then(round).catch((error: unknown) => {
      console.error("[outside-open] taking the opened files failed:", error);
    });
  };

  const unlisten = listen(OUTSIDE_OPENS_EVENT, take);
  take();
  return () => {
    stopped = true;
    unlisten();
  };
}
