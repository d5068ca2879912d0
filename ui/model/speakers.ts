// Changes of a transcript's speakers: names, roles, leaving out, merging and reassigning one
// segment. Names already written into rough cuts and soundbites follow, so the next request,
// view and export read the new name. Each change returns a new project that shares every record
// it did not change (the save sends only what changed), or undefined when nothing changes.

import type {
  Clip,
  Narrative,
  Project,
  ReserveClip,
  Segment,
  Soundbite,
  SoundbiteVersion,
  Speaker,
  Transcript,
} from "./types";

export const SPEAKER_NAME_LIMIT = 200;
export type SpeakerRole = "subject" | "interviewer";

export type NameCheck = { ok: true; name: string } | { ok: false; message: string };

export const EMPTY_NAME_MESSAGE = "A speaker needs a name. The previous name was kept.";

// Control characters (line breaks and tabs among them) and the Unicode line separators.
const CONTROL = /[\p{Cc}\u2028\u2029]/gu;

/** The name as stored: one line, trimmed, at most 200 characters; refused when empty. */
export function cleanSpeakerName(raw: string): NameCheck {
  const oneLine = raw.replace(CONTROL, " ").trim();
  if (oneLine === "") return { ok: false, message: EMPTY_NAME_MESSAGE };
  const chars = Array.from(oneLine);
  const name =
    chars.length > SPEAKER_NAME_LIMIT
      ? chars.slice(0, SPEAKER_NAME_LIMIT).join("").trimEnd()
      : oneLine;
  return { ok: true, name };
}

/** What a rename in one transcript changes: speaker id, the name it had, the name it gets. */
interface NameChange {
  speakerId: string;
  from: string;
  to: string;
}

type Timed = { startTime: number; endTime: number };

function overlap(a: Timed, b: Timed): number {
  return Math.min(a.endTime, b.endTime) - Math.max(a.startTime, b.startTime);
}

/** The speaker of the segment a clip overlaps most (a clip carries a name, not an id). */
function speakerAt(transcript: Transcript, range: Timed): string | undefined {
  let best: Segment | undefined;
  let bestOverlap = 0;
  for (const segment of transcript.segments) {
    const shared = overlap(segment, range);
    if (shared > bestOverlap) {
      best = segment;
      bestOverlap = shared;
    }
  }
  return best?.speakerId;
}

/**
 * Whether a clip's `speakerName` names the speaker of the change: the same name, and where two
 * speakers of the transcript share it, the speaker of the clip's lines.
 */
function clipNamer(transcript: Transcript, change: NameChange) {
  const shared = transcript.speakers.filter((s) => s.name === change.from).length > 1;
  return (clip: { transcriptId: string; speakerName: string } & Timed) =>
    clip.transcriptId === transcript.id &&
    clip.speakerName === change.from &&
    (!shared || speakerAt(transcript, clip) === change.speakerId);
}

/** Maps items, returning the same array when no item changed. */
function mapKeep<T>(items: readonly T[], change: (item: T) => T): T[] {
  let changed = false;
  const next = items.map((item) => {
    const after = change(item);
    if (after !== item) changed = true;
    return after;
  });
  return changed ? next : (items as T[]);
}

function renameInNarrative(
  narrative: Narrative,
  names: (clip: Clip | ReserveClip) => boolean,
  to: string,
): Narrative {
  const rename = <C extends Clip | ReserveClip>(clip: C): C =>
    names(clip) ? { ...clip, speakerName: to } : clip;
  const sections = mapKeep(narrative.sections, (section) => {
    const clips = mapKeep(section.clips, rename);
    return clips === section.clips ? section : { ...section, clips };
  });
  const reserveSections =
    narrative.reserveSections &&
    mapKeep(narrative.reserveSections, (section) => {
      const clips = mapKeep(section.clips, rename);
      return clips === section.clips ? section : { ...section, clips };
    });
  const reserveClips = narrative.reserveClips && mapKeep(narrative.reserveClips, rename);
  if (
    sections === narrative.sections &&
    reserveSections === narrative.reserveSections &&
    reserveClips === narrative.reserveClips
  ) {
    return narrative;
  }
  const next: Narrative = { ...narrative, sections };
  if (reserveSections) next.reserveSections = reserveSections;
  if (reserveClips) next.reserveClips = reserveClips;
  return next;
}

function changeSoundbites(
  transcript: Transcript,
  change: (bite: Soundbite) => Soundbite,
): SoundbiteVersion[] {
  const versions = transcript.soundbiteVersions ?? [];
  return mapKeep(versions, (version) => {
    const soundbites = mapKeep(version.soundbites, change);
    return soundbites === version.soundbites ? version : { ...version, soundbites };
  });
}

/** The project with one transcript replaced and the narratives' clips of `changes` renamed. */
function withTranscript(
  project: Project,
  before: Transcript,
  after: Transcript,
  changes: readonly NameChange[],
): Project {
  let narratives = project.narratives;
  for (const change of changes) {
    if (change.from === change.to) continue;
    const names = clipNamer(before, change);
    narratives = mapKeep(narratives, (n) => renameInNarrative(n, names, change.to));
  }
  const transcripts = mapKeep(project.transcripts, (t) => (t === before ? after : t));
  return { ...project, transcripts, narratives };
}

function findSpeaker(project: Project, transcriptId: string, speakerId: string) {
  const transcript = project.transcripts.find((t) => t.id === transcriptId);
  const speaker = transcript?.speakers.find((s) => s.id === speakerId);
  return transcript && speaker ? { transcript, speaker } : undefined;
}

/** Renames a speaker's soundbites and returns the transcript with the speaker replaced. */
function withSpeaker(transcript: Transcript, speaker: Speaker, next: Speaker): Transcript {
  const speakers = transcript.speakers.map((s) => (s === speaker ? next : s));
  const renamed = next.name !== speaker.name;
  const soundbiteVersions = renamed
    ? changeSoundbites(transcript, (bite) =>
        bite.speakerId === speaker.id ? { ...bite, speakerName: next.name } : bite,
      )
    : transcript.soundbiteVersions;
  return { ...transcript, speakers, soundbiteVersions };
}

function changeSpeaker(
  project: Project,
  transcriptId: string,
  speakerId: string,
  change: (speaker: Speaker) => Speaker | undefined,
): Project | undefined {
  const found = findSpeaker(project, transcriptId, speakerId);
  if (!found) return undefined;
  const next = change(found.speaker);
  if (!next) return undefined;
  const after = withSpeaker(found.transcript, found.speaker, next);
  return withTranscript(project, found.transcript, after, [
    { speakerId, from: found.speaker.name, to: next.name },
  ]);
}

/** A rename with a name already cleaned (see `cleanSpeakerName`). */
export function renameSpeakerIn(
  project: Project,
  transcriptId: string,
  speakerId: string,
  name: string,
): Project | undefined {
  return changeSpeaker(project, transcriptId, speakerId, (s) =>
    s.name === name ? undefined : { ...s, name },
  );
}

export function setSpeakerRoleIn(
  project: Project,
  transcriptId: string,
  speakerId: string,
  role: SpeakerRole,
): Project | undefined {
  if (role !== "subject" && role !== "interviewer") return undefined;
  return changeSpeaker(project, transcriptId, speakerId, (s) =>
    s.role === role ? undefined : { ...s, role },
  );
}

export function setSpeakerExcludedIn(
  project: Project,
  transcriptId: string,
  speakerId: string,
  excluded: boolean,
): Project | undefined {
  return changeSpeaker(project, transcriptId, speakerId, (s) =>
    (s.excluded === true) === excluded ? undefined : { ...s, excluded },
  );
}

/**
 * Gives every speaker with the same label in the other transcripts this speaker's name, role
 * and leave-out flag: an interviewer is usually the same person in every interview.
 */
export function applySpeakerToAllIn(
  project: Project,
  transcriptId: string,
  speakerId: string,
): Project | undefined {
  const found = findSpeaker(project, transcriptId, speakerId);
  if (!found) return undefined;
  const model = found.speaker;
  let next = project;
  for (const transcript of project.transcripts) {
    if (transcript.id === transcriptId) continue;
    for (const speaker of transcript.speakers) {
      if (speaker.label !== model.label) continue;
      const changed = changeSpeaker(next, transcript.id, speaker.id, (s) => {
        if (
          s.name === model.name &&
          s.role === model.role &&
          (s.excluded === true) === (model.excluded === true)
        ) {
          return undefined;
        }
        const copy: Speaker = { ...s, name: model.name, role: model.role };
        if (model.excluded !== undefined || s.excluded !== undefined) {
          copy.excluded = model.excluded === true;
        }
        return copy;
      });
      if (changed) next = changed;
    }
  }
  return next === project ? undefined : next;
}

/** Other transcripts with a speaker of the same label as this one. */
export function sameLabelElsewhere(project: Project, transcriptId: string, label: string): number {
  return project.transcripts.filter(
    (t) => t.id !== transcriptId && t.speakers.some((s) => s.label === label),
  ).length;
}

function within(inner: Timed, outer: Timed): boolean {
  return inner.startTime >= outer.startTime && inner.endTime <= outer.endTime;
}

/**
 * Makes `from` one with `into`: its segments, words and soundbites become `into`'s, its clips
 * take `into`'s name, and `from` leaves the transcript's speakers.
 */
export function mergeSpeakersIn(
  project: Project,
  transcriptId: string,
  fromSpeakerId: string,
  intoSpeakerId: string,
): Project | undefined {
  if (fromSpeakerId === intoSpeakerId) return undefined;
  const from = findSpeaker(project, transcriptId, fromSpeakerId);
  const into = findSpeaker(project, transcriptId, intoSpeakerId);
  if (!from || !into) return undefined;
  const transcript = from.transcript;
  const moveWord = <W extends { speakerId: string }>(w: W): W =>
    w.speakerId === fromSpeakerId ? { ...w, speakerId: intoSpeakerId } : w;
  const after: Transcript = {
    ...transcript,
    speakers: transcript.speakers.filter((s) => s.id !== fromSpeakerId),
    segments: mapKeep(transcript.segments, (segment) => {
      if (segment.speakerId !== fromSpeakerId) return segment;
      return { ...segment, speakerId: intoSpeakerId, words: segment.words.map(moveWord) };
    }),
    words: mapKeep(transcript.words, moveWord),
    soundbiteVersions: changeSoundbites(transcript, (bite) =>
      bite.speakerId === fromSpeakerId
        ? { ...bite, speakerId: intoSpeakerId, speakerName: into.speaker.name }
        : bite,
    ),
  };
  return withTranscript(project, transcript, after, [
    { speakerId: fromSpeakerId, from: from.speaker.name, to: into.speaker.name },
  ]);
}

/**
 * Gives one segment (its words, and the soundbites and clips inside its range that named its
 * old speaker) to another speaker of the same transcript.
 */
export function setSegmentSpeakerIn(
  project: Project,
  transcriptId: string,
  segmentId: string,
  speakerId: string,
): Project | undefined {
  const transcript = project.transcripts.find((t) => t.id === transcriptId);
  const segment = transcript?.segments.find((s) => s.id === segmentId);
  const speaker = transcript?.speakers.find((s) => s.id === speakerId);
  if (!transcript || !segment || !speaker || segment.speakerId === speakerId) return undefined;
  const oldId = segment.speakerId;
  const oldName = transcript.speakers.find((s) => s.id === oldId)?.name;
  const moveWord = <W extends { speakerId: string } & Timed>(w: W): W =>
    w.speakerId === oldId && within(w, segment) ? { ...w, speakerId } : w;
  const after: Transcript = {
    ...transcript,
    segments: transcript.segments.map((s) =>
      s === segment ? { ...s, speakerId, words: s.words.map((w) => ({ ...w, speakerId })) } : s,
    ),
    words: mapKeep(transcript.words, moveWord),
    soundbiteVersions: changeSoundbites(transcript, (bite) =>
      bite.speakerId === oldId && within(bite, segment)
        ? { ...bite, speakerId, speakerName: speaker.name }
        : bite,
    ),
  };
  let narratives = project.narratives;
  if (oldName !== undefined && oldName !== speaker.name) {
    const names = (clip: Clip | ReserveClip) =>
      clip.transcriptId === transcriptId && clip.speakerName === oldName && within(clip, segment);
    narratives = mapKeep(narratives, (n) => renameInNarrative(n, names, speaker.name));
  }
  const transcripts = project.transcripts.map((t) => (t === transcript ? after : t));
  return { ...project, transcripts, narratives };
}
