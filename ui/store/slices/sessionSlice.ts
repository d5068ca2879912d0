// The window's own state: the view shown, which services are set up, what is running and the
// messages about it. None of it is saved in a project.

import type { ViewId } from "../../model/viewId";
import type { ApiKeyStatus, LocalServices } from "../../model/types";
import type { SliceTools } from "./changes";

export interface SessionState {
  currentView: ViewId;
  previousView: ViewId | null;
  apiKeyStatus: ApiKeyStatus;
  localServices: LocalServices;
  isGenerating: boolean;
  isAnalyzing: boolean;
  isTranscribing: boolean;
  transcriptionProgress: string;
  statusMessage: string;
  saveError: string | null;
  /** A message the home view shows as its "Open Project failed" alert, set from outside it. */
  homeAlert: string | null;
}

export interface SessionActions {
  setView(view: ViewId): void;
  setApiKeyStatus(status: Partial<ApiKeyStatus>): void;
  setLocalServices(services: LocalServices): void;
  setIsGenerating(value: boolean): void;
  setIsAnalyzing(value: boolean): void;
  setIsTranscribing(value: boolean): void;
  setTranscriptionProgress(text: string): void;
  setStatusMessage(text: string): void;
  setSaveError(message: string | null): void;
  setHomeAlert(message: string | null): void;
}

export function initialSessionState(): SessionState {
  return {
    currentView: "home",
    previousView: null,
    apiKeyStatus: { anthropic: false, assemblyai: false, google: false, openai: false },
    localServices: { modelUrl: "", modelName: "", speechUrl: "", speechModel: "" },
    isGenerating: false,
    isAnalyzing: false,
    isTranscribing: false,
    transcriptionProgress: "",
    statusMessage: "",
    saveError: null,
    homeAlert: null,
  };
}

export function createSessionSlice({ set }: SliceTools): SessionActions {
  return {
    setView: (view) =>
      set((state) =>
        view === "settings" && state.currentView !== "settings"
          ? { currentView: view, previousView: state.currentView }
          : { currentView: view },
      ),
    setApiKeyStatus: (status) =>
      set((state) => ({ apiKeyStatus: { ...state.apiKeyStatus, ...status } })),
    setLocalServices: (services) => set({ localServices: services }),
    setIsGenerating: (value) => set({ isGenerating: value }),
    setIsAnalyzing: (value) => set({ isAnalyzing: value }),
    setIsTranscribing: (value) => set({ isTranscribing: value }),
    setTranscriptionProgress: (text) => set({ transcriptionProgress: text }),
    setStatusMessage: (text) => set({ statusMessage: text }),
    setSaveError: (message) => set({ saveError: message }),
    setHomeAlert: (message) => set({ homeAlert: message }),
  };
}
