// The thematic sequence with its title slates: the slates are written first, and a failed slate
// ends the export before any timeline text is written, so no timeline points at missing images.

import type { ProjectSettings, Theme, Transcript } from "../../model/types";
import { runInSlices } from "../steps";
import { thematicXmlSteps, type ThematicOptions } from "../xmeml/thematic";
import { nextTurn } from "../../model/pageTurn";
import { makeSlates, type CanvasFactory, type WriteBinary } from "./slates";

export interface ThematicExport {
  transcripts: readonly Transcript[];
  themes: readonly Theme[];
  settings: ProjectSettings;
  sequenceName: string;
  xmlPath: string;
  /** The folder for the slate images; absent means no slates. */
  slatesFolder?: string;
  options: Omit<ThematicOptions, "slatePaths">;
}

export interface ThematicExportDeps {
  writeBinary: WriteBinary;
  /** The core's `write_text_file`; rejects with the core's message. */
  writeText: (path: string, contents: string) => Promise<unknown>;
  createCanvas?: CanvasFactory;
}

export async function exportThematicTimeline(
  request: ThematicExport,
  deps: ThematicExportDeps,
): Promise<void> {
  const { transcripts, themes, settings, sequenceName, slatesFolder } = request;
  const slatePaths =
    slatesFolder === undefined
      ? undefined
      : await makeSlates(
          themes.map((theme) => theme.name),
          slatesFolder,
          settings.resolution,
          deps,
        );
  const xml = await runInSlices(
    thematicXmlSteps(transcripts, themes, settings, sequenceName, {
      ...request.options,
      slatePaths,
    }),
    nextTurn,
  );
  await deps.writeText(request.xmlPath, xml);
}
