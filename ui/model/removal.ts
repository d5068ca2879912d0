// Removing a transcript takes its soundbites with it (they live in its record); clips of rough
// cuts that quote it stay where they are. What went is kept so that it can be put back exactly.

import type { Project, Transcript } from "./types";

export interface RemovedTranscript {
  projectId: string;
  transcript: Transcript;
  /** Its position in the project's list, so it comes back where it was. */
  index: number;
  soundbites: number;
  starred: number;
  /** Clips and reserve clips of the project's rough cuts that quote it. */
  clips: number;
}

/** Soundbites counted once per id over all versions (a starred one counts once too). */
function soundbiteCounts(transcript: Transcript): { soundbites: number; starred: number } {
  const all = new Set<string>();
  const starred = new Set<string>();
  for (const version of transcript.soundbiteVersions ?? []) {
    for (const bite of version.soundbites) {
      all.add(bite.id);
      if (bite.userSelected || bite.aiSelected) starred.add(bite.id);
    }
  }
  return { soundbites: all.size, starred: starred.size };
}

function clipsOf(project: Project, transcriptId: string): number {
  let count = 0;
  for (const narrative of project.narratives) {
    for (const section of narrative.sections) {
      count += section.clips.filter((c) => c.transcriptId === transcriptId).length;
    }
  }
  return count;
}

export function describeRemoval(
  project: Project,
  transcriptId: string,
): RemovedTranscript | undefined {
  const index = project.transcripts.findIndex((t) => t.id === transcriptId);
  const transcript = project.transcripts[index];
  if (!transcript) return undefined;
  return {
    projectId: project.id,
    transcript,
    index,
    ...soundbiteCounts(transcript),
    clips: clipsOf(project, transcriptId),
  };
}

function counted(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`;
}

/** The message after a removal: what went, and what of it is still quoted. */
export function removalMessage(removed: RemovedTranscript): string {
  const name = removed.transcript.sourceFileName;
  const stars = removed.starred > 0 ? ` (${counted(removed.starred, "starred", "starred")})` : "";
  const went =
    removed.soundbites > 0
      ? `Removed ${name} with ${counted(removed.soundbites, "soundbite", "soundbites")}${stars}.`
      : `Removed ${name}.`;
  if (removed.clips === 0) return went;
  const clips = counted(removed.clips, "clip", "clips");
  return `${went} ${clips} in the rough cuts still ${removed.clips === 1 ? "quotes" : "quote"} it.`;
}

/** The project with the removed transcript back at its place; undefined when it is there. */
export function restoreTranscriptIn(
  project: Project,
  transcript: Transcript,
  index: number,
): Project | undefined {
  if (project.transcripts.some((t) => t.id === transcript.id)) return undefined;
  const transcripts = project.transcripts.slice();
  transcripts.splice(Math.max(0, Math.min(index, transcripts.length)), 0, transcript);
  return { ...project, transcripts };
}
