// Soundbites of the current project's transcripts (their versions, the editor's stars and
// timing changes) and the themes found across them.

import { applyTranscriptSoundbiteTiming } from "../../ai/quotes";
import { newId } from "../../model/helpers";
import type { SoundbiteVersion, ThemeVersion } from "../../model/types";
import { starLine, type StarredLine } from "../../soundbites/starLine";
import {
  runSoundbiteAnalysis,
  type AnalysisOutcome,
  type SoundbiteAnalysisRequest,
} from "../runSoundbiteAnalysis";
import { replaceAt, type SliceTools } from "./changes";

export type SelectionTarget = "segment" | "active";

export interface SoundbitesActions {
  addThemeVersion(version: ThemeVersion): void;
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
  /** Asks for the soundbites of every transcript of the current project (and its themes). */
  runSoundbiteAnalysis(request: SoundbiteAnalysisRequest): Promise<AnalysisOutcome>;
}

export function createSoundbitesSlice({
  api,
  deps,
  changeCurrent,
  changeTranscript,
}: SliceTools): SoundbitesActions {
  return {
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
    runSoundbiteAnalysis: (request) => runSoundbiteAnalysis(api, deps, request),
  };
}
