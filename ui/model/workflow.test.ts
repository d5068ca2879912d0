import { describe, expect, it } from "vitest";
import type { Project } from "./types";
import { narrative, project, soundbiteVersion, transcript } from "../testing/sampleProject";
import { showsStepBar, workflowSteps } from "./workflow";

const bare = transcript();
const withVersion = transcript({ soundbiteVersions: [soundbiteVersion("t")] });

function describeSteps(p: Project): string {
  return workflowSteps(p)
    .map((s) => (s.enabled ? s.label : `(${s.label})`))
    .join(" → ");
}

describe("workflow steps", () => {
  it.each<[string, Partial<Project>, string]>([
    [
      "ai-cut, empty",
      { projectMode: "ai-cut" },
      "Transcripts → (Create Narrative) → (Narrative) → (Export)",
    ],
    [
      "ai-cut with transcripts",
      { projectMode: "ai-cut", transcripts: [bare] },
      "Transcripts → Create Narrative → (Narrative) → (Export)",
    ],
    [
      "no mode reads as ai-cut",
      { projectMode: undefined, transcripts: [bare], narratives: [narrative()] },
      "Transcripts → Create Narrative → Narrative → Export",
    ],
    ["selects, empty", { projectMode: "selects" }, "Transcripts → (Selects) → (Export)"],
    [
      "selects with a segment-based version",
      { projectMode: "selects", transcripts: [bare, withVersion] },
      "Transcripts → Selects → Export",
    ],
    [
      "both with soundbites only",
      { projectMode: "both", transcripts: [withVersion] },
      "Transcripts → Create Narrative → (Narrative) → Selects → Export",
    ],
    [
      "both with narratives only",
      { projectMode: "both", narratives: [narrative()] },
      "Transcripts → (Create Narrative) → Narrative → (Selects) → Export",
    ],
    [
      "both, empty",
      { projectMode: "both" },
      "Transcripts → (Create Narrative) → (Narrative) → (Selects) → (Export)",
    ],
  ])("%s", (_name, fields, expected) => {
    const p = project(fields);
    if ("projectMode" in fields && fields.projectMode === undefined) delete p.projectMode;
    expect(describeSteps(p)).toBe(expected);
  });

  it("is hidden on home, settings and the new-project form", () => {
    expect(["home", "settings", "project-setup"].map((v) => showsStepBar(v as never))).toEqual([
      false,
      false,
      false,
    ]);
    expect(showsStepBar("transcripts")).toBe(true);
  });
});
