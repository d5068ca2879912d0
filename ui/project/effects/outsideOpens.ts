// Project files opened from outside the application: taken from the core when it says some
// arrived (and once at start, for those that came with the launch), then shown as the home view
// shows a picked one.

import type { StoreApi } from "zustand";
import { invoke, listen } from "../../bridge";
import { openingView } from "../../model/openingView";
import { keepUnsavedCurrent, type AppStore } from "../../store/appStore";
import { planOutsideOpens } from "../outsideOpens";
import { loadRegisteredProjectsNoting } from "./files";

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
    const state = store.getState();
    state.setProjects(keepUnsavedCurrent(state, projects));
    const plan = planOutsideOpens(opens, projects, unreadable);
    if (plan.alert !== null) {
      state.setView("home");
      state.setHomeAlert(plan.alert);
    } else if (plan.open) {
      state.setCurrentProject(plan.open.id);
      state.setView(openingView(plan.open));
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
