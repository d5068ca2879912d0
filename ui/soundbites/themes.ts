// The theme grouping in use, as the soundbites view shows it: the themes each soundbite falls
// under (by the rule the thematic exports file it with) and the filter to one theme.

import { themesCoveringSoundbite } from "../export";
import type { Project, Soundbite, Theme } from "../model/types";

/** The current theme version's themes, else the copy kept in the project, else none. */
export function currentThemes(
  project: Pick<Project, "themeVersions" | "activeThemeVersionIndex" | "themeAssignments">,
): readonly Theme[] {
  const versions = project.themeVersions ?? [];
  const version = versions[project.activeThemeVersionIndex ?? versions.length - 1];
  return version?.themes ?? project.themeAssignments ?? [];
}

/** Each name once, in theme order. */
export function themeNames(themes: readonly Theme[]): string[] {
  return [...new Set(themes.map((theme) => theme.name))];
}

export function themesOf(
  transcriptId: string,
  soundbite: Pick<Soundbite, "startTime" | "endTime">,
  themes: readonly Theme[],
): string[] {
  return themesCoveringSoundbite(soundbite, transcriptId, themes);
}

/** Whether a soundbite shows under the theme filter; null is every theme and none. */
export type ThemeTest = (transcriptId: string, soundbite: Soundbite) => boolean;

export function themeTest(themes: readonly Theme[], name: string | null): ThemeTest {
  if (name === null) return () => true;
  return (transcriptId, soundbite) => themesOf(transcriptId, soundbite, themes).includes(name);
}
