import { describe, expect, it } from "vitest";
import type { Project, Theme } from "../model/types";
import { currentThemes } from "./themes";

const themes = (name: string): Theme[] => [{ name, segments: [] }];
const version = (name: string) => ({
  id: name,
  label: name,
  createdAt: "2026-03-01T10:00:00.000Z",
  modelChoice: "sonnet" as const,
  themes: themes(name),
});

describe("the theme grouping in use", () => {
  it.each<[string, Partial<Project>, string[]]>([
    [
      "the active version",
      { themeVersions: [version("a"), version("b")], activeThemeVersionIndex: 0 },
      ["a"],
    ],
    ["the last version without an index", { themeVersions: [version("a"), version("b")] }, ["b"]],
    ["the kept copy without versions", { themeAssignments: themes("kept") }, ["kept"]],
    ["none at all", {}, []],
  ])("is %s", (_, project, names) => {
    expect(currentThemes(project).map((t) => t.name)).toEqual(names);
  });
});
