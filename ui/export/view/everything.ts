// "Download Everything": every output of the project as groups of files, each group announced
// by its progress text, all written into one folder.

import {
  captionsSrtFile,
  captionsVttFile,
  combinedSelectsFile,
  edlFile,
  narrationFile,
  paperEditFile,
  perFileSelectsFile,
  roughCutFile,
  selectsLogFile,
  sourcesOf,
  summaryFile,
  thematicPaperEditFile,
  thematicXmlFile,
  transcriptFile,
  type ExportChoices,
  type ExportFile,
} from "./actions";
import { hasSoundbites } from "./derived";

export interface ExportGroup {
  progress: string;
  files: ExportFile[];
}

/** The groups to write into `folder`; the choices' export folder is replaced by it. */
export function everythingPlan(choices: ExportChoices, folder: string): ExportGroup[] {
  const c: ExportChoices = { ...choices, project: { ...choices.project, exportFolder: folder } };
  const { project, narrative } = c;
  const groups: ExportGroup[] = [];
  const add = (progress: string, ...files: ExportFile[]) => groups.push({ progress, files });

  if (narrative) {
    add("Exporting AI Cut timeline...", roughCutFile(c, narrative));
    add("Exporting EDL...", edlFile(c, narrative));
    add("Exporting paper edit...", paperEditFile(c, narrative));
    const narration = narrationFile(c, narrative);
    if (narration) add("Exporting narration suggestions...", narration);
    add("Exporting project summary...", summaryFile(c));
  }

  if (hasSoundbites(project)) {
    for (const source of ["segments", "ai"] as const) {
      add(
        `Exporting per-file ${source === "ai" ? "ai selects" : "segments"} timelines...`,
        ...project.transcripts.map((transcript) => perFileSelectsFile(c, transcript, source)),
      );
    }
    if (project.transcripts.length > 1) {
      for (const source of sourcesOf(c.source)) {
        add(
          `Exporting combined ${source === "ai" ? "ai selects" : "segments"} timeline...`,
          combinedSelectsFile(c, source),
        );
      }
    }
    if (c.starredCount > 0) add("Exporting selects log...", selectsLogFile(c));
  }

  if (c.themes.length > 0) {
    add("Exporting thematic sequence...", thematicXmlFile(c), thematicPaperEditFile(c));
  }

  add("Exporting transcripts...", ...project.transcripts.map(transcriptFile));
  // Added after the documents every earlier run wrote, which keep their order.
  if (narrative) {
    add("Exporting captions...", captionsSrtFile(c, narrative), captionsVttFile(c, narrative));
  }
  return groups;
}

export interface WriteFailure {
  path: string;
  message: string;
}

// The core's refusal of a path outside the user's grants.
const ACCESS_DENIED = "Tessaro can only reach files you have opened or saved from inside it.";

export function isAccessDenied(message: string): boolean {
  return message.startsWith(ACCESS_DENIED);
}

/** The last component of a path, as the failure list names files. */
export function fileNameOf(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

export function doneText(written: number, failed: number): string {
  return failed === 0
    ? `Done — ${written} files exported`
    : `Done — ${written} exported, ${failed} failed`;
}

/** The summary dialog of a run with write failures. */
export function failureSummary(
  written: number,
  failures: readonly WriteFailure[],
): { title: string; intro: string; lines: string[]; hint: string } {
  return {
    title: `Exported ${written}, ${failures.length} failed`,
    intro: "The following files could not be written:",
    lines: failures.map((failure) => `${fileNameOf(failure.path)}: ${failure.message}`),
    hint: "Full paths and stack traces are in the developer console.",
  };
}
