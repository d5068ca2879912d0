// The single application store. Every change of a project goes through one of its actions,
// which replace the records they change and leave every other record (and every key they do
// not know) as it was.

import { createStore, type StoreApi } from "zustand/vanilla";
import type { CallModel } from "../ai/models";
import { applyTranscriptSoundbiteTiming } from "../ai/quotes";
import { defaultSettings, emptyContext, newId } from "../model/helpers";
import { restoreTranscriptIn } from "../model/removal";
import {
  applySpeakerToAllIn,
  cleanSpeakerName,
  mergeSpeakersIn,
  renameSpeakerIn,
  setSegmentSpeakerIn,
  setSpeakerExcludedIn,
  setSpeakerRoleIn,
  type NameCheck,
  type SpeakerRole,
} from "../model/speakers";
import type { ViewId } from "../model/viewId";
import type {
  ApiKeyStatus,
  LocalServices,
  BackupReason,
  BatchEntry,
  DownloadProgress,
  MediaFacts,
  Narrative,
  NarrativeConfig,
  Project,
  ProjectContext,
  ProjectMode,
  ProjectSettings,
  Segment,
  SoundbiteVersion,
  StoryOutline,
  ThemeVersion,
  Transcript,
  UpdateManifest,
} from "../model/types";
import { starLine, type StarredLine } from "../soundbites/starLine";
import { correctSegment, withSegment } from "../transcription/wordAlignment";
import { refineNarrative, type RefineOutcome } from "./refineNarrative";
import {
  runSoundbiteAnalysis,
  type AnalysisOutcome,
  type SoundbiteAnalysisRequest,
} from "./runSoundbiteAnalysis";

export type { ViewId } from "../model/viewId";

export type SelectionTarget = "segment" | "active";

export interface AppState {
  currentView: ViewId;
  previousView: ViewId | null;
  apiKeyStatus: ApiKeyStatus;
  localServices: LocalServices;
  projects: Project[];
  currentProjectId: string | null;
  batchQueue: BatchEntry[];
  isDirty: boolean;
  isGenerating: boolean;
  isAnalyzing: boolean;
  isTranscribing: boolean;
  transcriptionProgress: string;
  statusMessage: string;
  saveError: string | null;
  /** A message the home view shows as its "Open Project failed" alert, set from outside it. */
  homeAlert: string | null;
  availableUpdate: UpdateManifest | null;
  updateProgress: DownloadProgress | null;
  updateError: string | null;
  updateCheckFailure: string | null;
}

export interface AppActions {
  currentProject(): Project | undefined;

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
  clearDirty(): void;
  setAvailableUpdate(manifest: UpdateManifest | null): void;
  setUpdateProgress(progress: DownloadProgress | null): void;
  setUpdateError(message: string | null): void;
  setUpdateCheckFailure(message: string | null): void;
  clearUpdate(): void;
  setBatchQueue(entries: BatchEntry[]): void;
  updateBatchEntry(id: string, changes: Partial<BatchEntry>): void;
  clearBatchQueue(): void;

  setProjects(projects: Project[]): void;
  createProject(name: string, mode: ProjectMode, filePath: string, exportFolder: string): Project;
  setCurrentProject(id: string | null): void;
  deleteProject(id: string): void;
  deleteProjects(ids: readonly string[]): void;

  updateProjectMode(mode: ProjectMode): void;
  updateProjectContext(context: ProjectContext): void;
  updateProjectSettings(settings: Partial<ProjectSettings>): void;
  updateLastNarrativeConfig(config: NarrativeConfig): void;
  setStoryOutline(outline: StoryOutline): void;
  updateExportFolder(path: string): void;
  addThemeVersion(version: ThemeVersion): void;
  addTranscript(transcript: Transcript): void;
  removeTranscript(transcriptId: string): void;
  /** Keeps what probing a transcript's media file found out. */
  setTranscriptMediaFacts(transcriptId: string, facts: MediaFacts): void;
  /** Links a media file to a transcript that had none (or another), with its facts if known. */
  linkTranscriptMedia(transcriptId: string, mediaFilePath: string, facts?: MediaFacts): void;
  /** Puts a removed transcript back at its place, exactly as it was. */
  restoreTranscript(transcript: Transcript, index: number): void;
  /** Refused (with the message) when the cleaned name is empty; the old name then stays. */
  renameSpeaker(transcriptId: string, speakerId: string, name: string): NameCheck;
  setSpeakerRole(transcriptId: string, speakerId: string, role: SpeakerRole): void;
  setSpeakerExcluded(transcriptId: string, speakerId: string, excluded: boolean): void;
  /** Copies the speaker's name, role and leave-out to the same label in every transcript. */
  applySpeakerToAll(transcriptId: string, speakerId: string): void;
  mergeSpeakers(transcriptId: string, fromSpeakerId: string, intoSpeakerId: string): void;
  setSegmentSpeaker(transcriptId: string, segmentId: string, speakerId: string): void;
  addSoundbiteVersion(transcriptId: string, version: SoundbiteVersion): void;
  setActiveSoundbiteVersion(transcriptId: string, index: number): void;
  toggleSoundbiteSelection(
    transcriptId: string,
    soundbiteId: string,
    target: SelectionTarget,
  ): void;
  clearAllStars(): void;
  /** Stars the soundbite covering a line, or adds the line as a starred soundbite. */
  starOrAddSoundbite(transcriptId: string, line: StarredLine, target: SelectionTarget): void;
  /** Moves one soundbite of a transcript (in every version that lists it) to new times. */
  moveSoundbite(
    transcriptId: string,
    soundbiteId: string,
    timing: { startTime: number; endTime: number },
  ): void;
  /**
   * Corrects a segment's text, its words keeping their timings. Answers the message of a
   * refusal (a correction that leaves no words), or null.
   */
  correctSegmentText(transcriptId: string, segmentId: string, text: string): string | null;
  /** Puts back a segment record as it was before a correction (the reader's undo). */
  restoreSegment(transcriptId: string, segment: Segment): void;
  addNarrative(narrative: Narrative): void;
  setCurrentNarrative(index: number): void;
  updateNarrative(narrative: Narrative): void;
  reorderSections(from: number, to: number): void;
  reorderClipsInSection(sectionId: string, from: number, to: number): void;
  /** Revises the narrative being shown into a new version of the current project. */
  refineNarrative(feedback: string, shown: Narrative | undefined): Promise<RefineOutcome>;
  /** Asks for the soundbites of every transcript of the current project (and its themes). */
  runSoundbiteAnalysis(request: SoundbiteAnalysisRequest): Promise<AnalysisOutcome>;
}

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
  return {
    currentView: "home",
    previousView: null,
    apiKeyStatus: { anthropic: false, assemblyai: false, google: false, openai: false },
    localServices: { modelUrl: "", modelName: "", speechUrl: "", speechModel: "" },
    projects: [],
    currentProjectId: null,
    batchQueue: [],
    isDirty: false,
    isGenerating: false,
    isAnalyzing: false,
    isTranscribing: false,
    transcriptionProgress: "",
    statusMessage: "",
    saveError: null,
    homeAlert: null,
    availableUpdate: null,
    updateProgress: null,
    updateError: null,
    updateCheckFailure: null,
  };
}

export function selectCurrentProject(state: AppState): Project | undefined {
  if (state.currentProjectId === null) return undefined;
  return state.projects.find((p) => p.id === state.currentProjectId);
}

/**
 * A list read from disk, with the current project kept as it is in memory while it has changes
 * not yet written: its file then holds an older state (a failed save, or one still queued), and
 * taking that would drop the changes in memory and, through the next save, on disk.
 */
export function keepUnsavedCurrent(state: AppState, loaded: Project[]): Project[] {
  const current = state.isDirty ? selectCurrentProject(state) : undefined;
  if (!current) return loaded;
  return loaded.map((p) => (p.filePath === current.filePath ? current : p));
}

/** Moves the item at `from` to `to`; the same array when either index is out of range. */
function moveItem<T>(items: readonly T[], from: number, to: number): T[] | null {
  if (!Number.isInteger(from) || !Number.isInteger(to)) return null;
  if (from < 0 || from >= items.length || to < 0 || to >= items.length) return null;
  if (from === to) return null;
  const next = items.slice();
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved as T);
  return next;
}

function replaceAt<T>(items: readonly T[], index: number, item: T): T[] {
  const next = items.slice();
  next[index] = item;
  return next;
}

export function createAppStore(deps: AppStoreDeps): StoreApi<AppStore> {
  return createStore<AppStore>()((set, get, api) => {
    /**
     * Applies a content change to the current project. `change` returns the new record, or
     * undefined when there is nothing to change (then nothing is marked dirty).
     */
    const changeCurrent = (change: (project: Project) => Project | undefined, touch = true) => {
      const state = get();
      const index = state.projects.findIndex((p) => p.id === state.currentProjectId);
      if (index < 0) return;
      const before = state.projects[index] as Project;
      const changed = change(before);
      if (!changed) return;
      const after = touch ? { ...changed, updatedAt: deps.now() } : changed;
      set({ projects: replaceAt(state.projects, index, after), isDirty: true });
    };

    const changeTranscript = (
      transcriptId: string,
      change: (transcript: Transcript) => Transcript | undefined,
    ) =>
      changeCurrent((project) => {
        const index = project.transcripts.findIndex((t) => t.id === transcriptId);
        if (index < 0) return undefined;
        const changed = change(project.transcripts[index] as Transcript);
        if (!changed) return undefined;
        return { ...project, transcripts: replaceAt(project.transcripts, index, changed) };
      });

    const changeCurrentNarrative = (change: (narrative: Narrative) => Narrative | undefined) =>
      changeCurrent((project) => {
        const index = project.currentNarrativeIndex;
        const narrative = project.narratives[index];
        if (!narrative) return undefined;
        const changed = change(narrative);
        if (!changed) return undefined;
        return { ...project, narratives: replaceAt(project.narratives, index, changed) };
      });

    const removeProjects = (ids: readonly string[]) => {
      const doomed = new Set(ids);
      const state = get();
      for (const project of state.projects) {
        if (doomed.has(project.id)) {
          deps.deleteProjectFile(project.filePath).catch(() => undefined);
        }
      }
      set({
        projects: state.projects.filter((p) => !doomed.has(p.id)),
        currentProjectId:
          state.currentProjectId !== null && doomed.has(state.currentProjectId)
            ? null
            : state.currentProjectId,
      });
    };

    return {
      ...initialState(),

      currentProject: () => selectCurrentProject(get()),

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
      clearDirty: () => set({ isDirty: false }),
      setAvailableUpdate: (manifest) => set({ availableUpdate: manifest }),
      setUpdateProgress: (progress) => set({ updateProgress: progress }),
      setUpdateError: (message) => set({ updateError: message }),
      setUpdateCheckFailure: (message) => set({ updateCheckFailure: message }),
      clearUpdate: () => set({ updateProgress: null, updateError: null }),
      setBatchQueue: (entries) => set({ batchQueue: entries }),
      updateBatchEntry: (id, changes) =>
        set((state) => ({
          batchQueue: state.batchQueue.map((entry) =>
            entry.id === id ? { ...entry, ...changes, id: entry.id } : entry,
          ),
        })),
      clearBatchQueue: () => set({ batchQueue: [] }),

      setProjects: (projects) => set({ projects }),
      createProject: (name, mode, filePath, exportFolder) => {
        const now = deps.now();
        const project: Project = {
          id: newId(),
          name,
          filePath,
          exportFolder,
          projectMode: mode,
          createdAt: now,
          updatedAt: now,
          settings: defaultSettings(),
          context: emptyContext(),
          transcripts: [],
          narratives: [],
          currentNarrativeIndex: -1,
        };
        set((state) => ({
          projects: [...state.projects, project],
          currentProjectId: project.id,
          batchQueue: [],
        }));
        return project;
      },
      setCurrentProject: (id) =>
        set((state) =>
          id === state.currentProjectId ? {} : { currentProjectId: id, batchQueue: [] },
        ),
      deleteProject: (id) => removeProjects([id]),
      deleteProjects: (ids) => removeProjects(ids),

      updateProjectMode: (mode) => changeCurrent((p) => ({ ...p, projectMode: mode })),
      updateProjectContext: (context) => changeCurrent((p) => ({ ...p, context })),
      updateProjectSettings: (settings) =>
        changeCurrent((p) => ({ ...p, settings: { ...p.settings, ...settings } })),
      updateLastNarrativeConfig: (config) =>
        changeCurrent((p) => ({ ...p, lastNarrativeConfig: config })),
      setStoryOutline: (outline) => changeCurrent((p) => ({ ...p, lastStoryOutline: outline })),
      updateExportFolder: (path) => changeCurrent((p) => ({ ...p, exportFolder: path })),
      addThemeVersion: (version) =>
        changeCurrent((p) => {
          const themeVersions = [...(p.themeVersions ?? []), version];
          return {
            ...p,
            themeVersions,
            activeThemeVersionIndex: themeVersions.length - 1,
            themeAssignments: version.themes,
          };
        }),
      addTranscript: (transcript) =>
        changeCurrent((p) => ({ ...p, transcripts: [...p.transcripts, transcript] })),
      removeTranscript: (transcriptId) =>
        changeCurrent((p) =>
          p.transcripts.some((t) => t.id === transcriptId)
            ? { ...p, transcripts: p.transcripts.filter((t) => t.id !== transcriptId) }
            : undefined,
        ),
      setTranscriptMediaFacts: (transcriptId, facts) =>
        changeTranscript(transcriptId, (t) => ({ ...t, mediaFacts: facts })),
      linkTranscriptMedia: (transcriptId, mediaFilePath, facts) =>
        changeTranscript(transcriptId, (t) => {
          // Facts of the file it pointed at before would describe the wrong media.
          const { mediaFacts: _previous, ...rest } = t;
          return { ...rest, mediaFilePath, ...(facts ? { mediaFacts: facts } : {}) };
        }),
      restoreTranscript: (transcript, index) =>
        changeCurrent((p) => restoreTranscriptIn(p, transcript, index)),
      renameSpeaker: (transcriptId, speakerId, name) => {
        const cleaned = cleanSpeakerName(name);
        if (cleaned.ok)
          changeCurrent((p) => renameSpeakerIn(p, transcriptId, speakerId, cleaned.name));
        return cleaned;
      },
      setSpeakerRole: (transcriptId, speakerId, role) =>
        changeCurrent((p) => setSpeakerRoleIn(p, transcriptId, speakerId, role)),
      setSpeakerExcluded: (transcriptId, speakerId, excluded) =>
        changeCurrent((p) => setSpeakerExcludedIn(p, transcriptId, speakerId, excluded)),
      applySpeakerToAll: (transcriptId, speakerId) =>
        changeCurrent((p) => applySpeakerToAllIn(p, transcriptId, speakerId)),
      mergeSpeakers: (transcriptId, fromSpeakerId, intoSpeakerId) =>
        changeCurrent((p) => mergeSpeakersIn(p, transcriptId, fromSpeakerId, intoSpeakerId)),
      setSegmentSpeaker: (transcriptId, segmentId, speakerId) =>
        changeCurrent((p) => setSegmentSpeakerIn(p, transcriptId, segmentId, speakerId)),
      addSoundbiteVersion: (transcriptId, version) =>
        changeTranscript(transcriptId, (t) => {
          const soundbiteVersions = [...(t.soundbiteVersions ?? []), version];
          return {
            ...t,
            soundbiteVersions,
            activeSoundbiteVersionIndex: soundbiteVersions.length - 1,
          };
        }),
      setActiveSoundbiteVersion: (transcriptId, index) =>
        changeTranscript(transcriptId, (t) => ({ ...t, activeSoundbiteVersionIndex: index })),
      toggleSoundbiteSelection: (transcriptId, soundbiteId, target) =>
        changeTranscript(transcriptId, (t) => {
          const versions = t.soundbiteVersions ?? [];
          const versionIndex =
            target === "segment"
              ? versions.findIndex((v) => v.isSegmentBased === true)
              : t.activeSoundbiteVersionIndex;
          const version = versions[versionIndex];
          if (!version) return undefined;
          const biteIndex = version.soundbites.findIndex((s) => s.id === soundbiteId);
          const bite = version.soundbites[biteIndex];
          if (!bite) return undefined;
          const toggled = bite.userSelected
            ? { ...bite, userSelected: false, aiSelected: false }
            : { ...bite, userSelected: true };
          const nextVersion = {
            ...version,
            soundbites: replaceAt(version.soundbites, biteIndex, toggled),
          };
          return { ...t, soundbiteVersions: replaceAt(versions, versionIndex, nextVersion) };
        }),
      starOrAddSoundbite: (transcriptId, line, target) =>
        changeTranscript(transcriptId, (t) => starLine(t, target, line, newId)),
      clearAllStars: () =>
        changeCurrent((p) => {
          // Only starred soundbites are replaced, so unchanged records keep their identity.
          const transcripts = p.transcripts.map((t) => {
            let changedVersions = false;
            const versions = (t.soundbiteVersions ?? []).map((v) => {
              if (!v.soundbites.some((s) => s.aiSelected || s.userSelected)) return v;
              changedVersions = true;
              return {
                ...v,
                soundbites: v.soundbites.map((s) =>
                  s.aiSelected || s.userSelected
                    ? { ...s, aiSelected: false, userSelected: false }
                    : s,
                ),
              };
            });
            return changedVersions ? { ...t, soundbiteVersions: versions } : t;
          });
          return { ...p, transcripts };
        }),
      moveSoundbite: (transcriptId, soundbiteId, timing) =>
        changeTranscript(transcriptId, (t) => {
          const moved = applyTranscriptSoundbiteTiming(t, soundbiteId, timing);
          return moved === t ? undefined : moved;
        }),
      correctSegmentText: (transcriptId, segmentId, text) => {
        let refusal: string | null = null;
        changeTranscript(transcriptId, (t) => {
          const segment = t.segments.find((s) => s.id === segmentId);
          if (!segment) return undefined;
          const outcome = correctSegment(segment, text);
          if (!outcome.ok) {
            refusal = outcome.message;
            return undefined;
          }
          const changed = withSegment(t, outcome.segment);
          return changed === t ? undefined : changed;
        });
        return refusal;
      },
      restoreSegment: (transcriptId, segment) =>
        changeTranscript(transcriptId, (t) => {
          const changed = withSegment(t, segment);
          return changed === t ? undefined : changed;
        }),
      addNarrative: (narrative) =>
        changeCurrent((p) => ({
          ...p,
          narratives: [...p.narratives, narrative],
          currentNarrativeIndex: p.narratives.length,
        })),
      setCurrentNarrative: (index) =>
        changeCurrent((p) => ({ ...p, currentNarrativeIndex: index }), false),
      updateNarrative: (narrative) => changeCurrentNarrative(() => narrative),
      reorderSections: (from, to) =>
        changeCurrentNarrative((n) => {
          const sections = moveItem(n.sections, from, to);
          return sections ? { ...n, sections } : undefined;
        }),
      reorderClipsInSection: (sectionId, from, to) =>
        changeCurrentNarrative((n) => {
          const sectionIndex = n.sections.findIndex((s) => s.id === sectionId);
          const section = n.sections[sectionIndex];
          if (!section) return undefined;
          const clips = moveItem(section.clips, from, to);
          if (!clips) return undefined;
          const durationSeconds = clips.reduce((sum, clip) => sum + clip.durationSeconds, 0);
          return {
            ...n,
            sections: replaceAt(n.sections, sectionIndex, { ...section, clips, durationSeconds }),
          };
        }),
      refineNarrative: (feedback, shown) => refineNarrative(api, deps, feedback, shown),
      runSoundbiteAnalysis: (request) => runSoundbiteAnalysis(api, deps, request),
    };
  });
}
