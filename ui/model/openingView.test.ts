import { describe, expect, it } from "vitest";
import type { Project } from "./types";
import { narrative, project, soundbiteVersion, transcript } from "../testing/sampleProject";
import { openingView } from "./openingView";

type Content = "nothing" | "transcripts" | "soundbites" | "narratives" | "narratives+soundbites";

function withContent(mode: Project["projectMode"], content: Content): Project {
  const t = transcript();
  const withBites = { ...t, soundbiteVersions: [soundbiteVersion(t.id)] };
  const transcripts =
    content === "nothing" || content === "narratives"
      ? []
      : content === "transcripts"
        ? [t]
        : [withBites];
  const narratives = content.startsWith("narratives") ? [narrative()] : [];
  const p = project({ transcripts, narratives });
  if (mode === undefined) delete p.projectMode;
  else p.projectMode = mode;
  return p;
}

describe("openingView", () => {
  it.each<[Project["projectMode"], Content, string]>([
    [undefined, "nothing", "transcripts"],
    [undefined, "transcripts", "create-narrative"],
    [undefined, "narratives", "narrative"],
    ["ai-cut", "soundbites", "create-narrative"],
    ["ai-cut", "narratives+soundbites", "narrative"],
    ["selects", "nothing", "transcripts"],
    ["selects", "transcripts", "soundbites"],
    ["selects", "narratives", "transcripts"],
    ["both", "nothing", "transcripts"],
    ["both", "transcripts", "create-narrative"],
    ["both", "soundbites", "soundbites"],
    ["both", "narratives", "narrative"],
    ["both", "narratives+soundbites", "soundbites"],
  ])("mode %s with %s opens %s", (mode, content, view) => {
    expect(openingView(withContent(mode, content))).toBe(view);
  });

  it.each<[Content, string]>([
    ["nothing", "transcripts"],
    ["transcripts", "create-narrative"],
    ["narratives+soundbites", "narrative"],
  ])("a mode this version does not know, with %s, opens like ai-cut: %s", (content, view) => {
    const p = withContent("ai-cut", content);
    (p as { projectMode: unknown }).projectMode = "storyboard";
    expect(openingView(p)).toBe(view);
  });
});
