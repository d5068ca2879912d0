import type { Project, ProjectContext, ProjectMode, ProjectSettings } from "./types";

export function newId(): string {
  return crypto.randomUUID();
}

/** ISO 8601 UTC with milliseconds and a trailing Z. */
export function nowTimestamp(): string {
  return new Date().toISOString();
}

function pad2(value: number): string {
  return String(value).padStart(2, "0");
}

export function formatDuration(seconds: number): string {
  // The unit is chosen before rounding: 59.6 s reads "60s", never "1:00".
  const whole = Math.round(seconds);
  if (seconds < 60) return `${whole}s`;
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const secs = whole % 60;
  if (hours === 0) return `${minutes}:${pad2(secs)}`;
  return `${hours}:${pad2(minutes)}:${pad2(secs)}`;
}

export function formatTimecode(seconds: number, frameRate = 24): string {
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  const secs = Math.floor(seconds % 60);
  const frames = Math.floor((seconds - Math.floor(seconds)) * frameRate);
  return `${pad2(hours)}:${pad2(minutes)}:${pad2(secs)}:${pad2(frames)}`;
}

export function secondsToFrames(seconds: number, frameRate: number): number {
  // The binary product of a decimal time and rate can land just below a half (0.58 s at 25 fps
  // is 14.499999999999998): settle it on a micro-frame grid first so halves really go up.
  const product = Math.round(seconds * frameRate * 1e6) / 1e6;
  return Math.round(product);
}

const SRT_TIME = /^(\d{2}):(\d{2}):(\d{2}),(\d{3})$/;

/** Reads "HH:MM:SS,mmm"; returns NaN for text of another shape. */
export function parseSrtTime(text: string): number {
  const match = SRT_TIME.exec(text.trim());
  if (!match) return Number.NaN;
  const [, h, m, s, ms] = match;
  return Number(h) * 3600 + Number(m) * 60 + Number(s) + Number(ms) / 1000;
}

/**
 * The workflow a project follows. A missing mode, and one this version does not know (a file
 * written by a newer release, or edited by hand), reads as "ai-cut", so such a project still
 * opens into a view instead of an empty page.
 */
export function modeOf(project: Pick<Project, "projectMode">): ProjectMode {
  const mode: unknown = project.projectMode;
  return mode === "selects" || mode === "both" ? mode : "ai-cut";
}

export function defaultSettings(): ProjectSettings {
  return { frameRate: 23.976, resolution: { width: 1920, height: 1080 }, multiTrackExport: true };
}

export function emptyContext(): ProjectContext {
  return {
    description: "",
    tone: "",
    targetAudience: "",
    requiredBeats: "",
    speakerProminence: "",
  };
}

/** The folder of a path: everything before its last "/" ("" when there is none). */
export function folderOf(path: string): string {
  const slash = path.lastIndexOf("/");
  return slash < 0 ? "" : path.slice(0, slash);
}

/** The text of a failure: the error itself when it is text, else its message, else `fallback`. */
export function errorMessage(error: unknown, fallback: string): string {
  if (typeof error === "string" && error !== "") return error;
  if (error instanceof Error && error.message !== "") return error.message;
  return fallback;
}
