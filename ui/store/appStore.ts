// The single application store. Every change of a project goes through one of its actions,
// which replace the records they change and leave every other record (and every key they do
// not know) as it was. Each concern's state and actions sit in a slice of their own under
// `slices/`; this file composes them into the one store.

import { createStore, type StoreApi } from "zustand/vanilla";
import type { CallModel } from "../ai/models";
import type { BackupReason, Project } from "../model/types";
import { createProjectChanges, type SliceTools } from "./slices/changes";
import { createNarrativesSlice, type NarrativesActions } from "./slices/narrativesSlice";
import {
  createProjectsSlice,
  initialProjectsState,
  type ProjectsActions,
  type ProjectsState,
} from "./slices/projectsSlice";
import {
  createSessionSlice,
  initialSessionState,
  type SessionActions,
  type SessionState,
} from "./slices/sessionSlice";
import { createSoundbitesSlice, type SoundbitesActions } from "./slices/soundbitesSlice";
import { createTranscriptsSlice, type TranscriptsActions } from "./slices/transcriptsSlice";
import {
  createUpdateSlice,
  initialUpdateState,
  type UpdateActions,
  type UpdateState,
} from "./slices/updateSlice";

export type { ViewId } from "../model/viewId";
export type { SelectionTarget } from "./slices/soundbitesSlice";
export { keepUnsavedCurrent, selectCurrentProject } from "./slices/projectsSlice";

export interface AppState extends SessionState, UpdateState, ProjectsState {}

export interface AppActions
  extends
    SessionActions,
    UpdateActions,
    ProjectsActions,
    TranscriptsActions,
    SoundbitesActions,
    NarrativesActions {}

export type AppStore = AppState & AppActions;

export interface AppStoreDeps {
  /** Removes a deleted project's file and registry entry; failures are ignored. */
  deleteProjectFile(path: string): Promise<void>;
  now(): string;
  /** One language-model request (`ai_generate`). */
  callModel: CallModel;
  createBackup(project: Project, reason: BackupReason): Promise<void>;
}

export function initialState(): AppState {
  return { ...initialSessionState(), ...initialUpdateState(), ...initialProjectsState() };
}

export function createAppStore(deps: AppStoreDeps): StoreApi<AppStore> {
  return createStore<AppStore>()((set, get, api) => {
    const tools: SliceTools = { set, get, api, deps, ...createProjectChanges(set, get, deps.now) };
    return {
      ...initialState(),
      ...createSessionSlice(tools),
      ...createUpdateSlice(tools),
      ...createProjectsSlice(tools),
      ...createTranscriptsSlice(tools),
      ...createSoundbitesSlice(tools),
      ...createNarrativesSlice(tools),
    };
  });
}
