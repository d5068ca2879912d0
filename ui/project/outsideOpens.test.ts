import { describe, expect, it } from "vitest";
import { project } from "../testing/sampleProject";
import { NOT_A_PROJECT_MESSAGE, planOutsideOpens, type OutsideOpen } from "./outsideOpens";

const A = project({ id: "a", filePath: "/home/u/A.tessaro" });
const B = project({ id: "b", filePath: "/home/u/B.tessaro" });
const admitted = (path: string): OutsideOpen => ({ path, error: null });

describe("planOutsideOpens", () => {
  const unreadable = new Map([["/home/u/Broken.tessaro", "Unexpected token } in JSON"]]);
  it.each<[string, OutsideOpen[], { open: string | null; alert: string | null }]>([
    ["one admitted project opens", [admitted(A.filePath)], { open: "a", alert: null }],
    [
      "of several, the last one asked for opens",
      [admitted(B.filePath), admitted(A.filePath)],
      { open: "a", alert: null },
    ],
    [
      "a refused file says the core's message",
      [{ path: "/home/u/notes.txt", error: "Not a Tessaro project file: notes.txt" }],
      { open: null, alert: "Not a Tessaro project file: notes.txt" },
    ],
    [
      "an admitted file that could not be read says the reader's message",
      [admitted("/home/u/Broken.tessaro")],
      { open: null, alert: "Unexpected token } in JSON" },
    ],
    [
      "an admitted file read as nothing (blank) is not a project",
      [admitted("/home/u/Blank.tessaro")],
      { open: null, alert: NOT_A_PROJECT_MESSAGE },
    ],
    [
      "with any failure nothing opens, and several failures are named",
      [
        admitted(A.filePath),
        { path: "/x/notes.txt", error: "Not a Tessaro project file: notes.txt" },
        admitted("/home/u/Broken.tessaro"),
        admitted("/home/u/Broken.tessaro"),
      ],
      {
        open: null,
        alert:
          "notes.txt: Not a Tessaro project file: notes.txt\n" +
          "Broken.tessaro: Unexpected token } in JSON",
      },
    ],
    ["nothing handed over, nothing to do", [], { open: null, alert: null }],
  ])("%s", (_, opens, expected) => {
    const plan = planOutsideOpens(opens, [A, B], unreadable);
    expect({ open: plan.open?.id ?? null, alert: plan.alert }).toEqual(expected);
  });
});
