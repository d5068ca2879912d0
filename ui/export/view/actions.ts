// What each export button of the export view saves: the save dialogs of a series, each with its
// title, offered path and filters, and the text written once a path is chosen. The texts are
// built only after the dialog answers, so a cancelled dialog costs nothing.

import type { Narrative, Project, Theme, Transcript } from "../../model/types";
import { formatTranscriptText } from "../../transcription/transcriptText";
import type { SoundbiteSource } from "../soundbites";
import { exportFileName } from "../paths";
import { runInSlices, runSteps, type Steps } from "../steps";
import {
  writeEdl,
  writeNarrationSuggestions,
  writePaperEdit,
  writeProjectSummary,
  writeSrt,
  writeWebVtt,
} from "../text";
import { captionCueSteps } from "../text/captions";
import { selectsLogSteps } from "../text/selectsLog";
import { thematicPaperEditSteps } from "../text/thematicPaperEdit";
import { writeRoughCutXml } from "../xmeml/roughCut";
import { combinedSelectsXmlSteps, transcriptSelectsXmlSteps } from "../xmeml/selects";
import { DEFAULT_SLATE_SECONDS, thematicXmlSteps } from "../xmeml/thematic";
import { baseName, type SelectsSource } from "./derived";

export interface FileFilter {
  name: string;
  extensions: string[];
}

export const XML_FILTERS: FileFilter[] = [{ name: "FCP XML", extensions: ["xml"] }];
export const EDL_FILTERS: FileFilter[] = [{ name: "EDL", extensions: ["edl"] }];
export const TEXT_FILTERS: FileFilter[] = [{ name: "Text", extensions: ["txt"] }];
export const SRT_FILTERS: FileFilter[] = [{ name: "SubRip Captions", extensions: ["srt"] }];
export const VTT_FILTERS: FileFilter[] = [{ name: "WebVTT Captions", extensions: ["vtt"] }];

/** Title slates to draw before a text is built: one per theme name, into `folder`. */
export interface SlateRequest {
  names: string[];
  folder: string;
}

/** One file of an export: its name in the export folder and how its text is made. */
export interface ExportFile {
  fileName: string;
  /** Slates that must exist first; their paths are passed to `build`. */
  slates?: SlateRequest;
  build(slatePaths?: ReadonlyMap<string, string>): string;
  /** The same text a step at a time, for the writers that take long on a large project. */
  steps?(slatePaths?: ReadonlyMap<string, string>): Steps<string>;
}

/** A file whose writer works in steps; `build` runs them all at once. */
function steppedFile(
  fileName: string,
  steps: (slatePaths?: ReadonlyMap<string, string>) => Steps<string>,
  slates?: SlateRequest,
): ExportFile {
  return {
    fileName,
    ...(slates ? { slates } : {}),
    build: (slatePaths) => runSteps(steps(slatePaths)),
    steps,
  };
}

/** The file's text, made in slices with `pause` between them where its writer works in steps. */
export async function buildInSlices(
  file: ExportFile,
  slatePaths: ReadonlyMap<string, string> | undefined,
  pause: () => Promise<void>,
): Promise<string> {
  return file.steps ? runInSlices(file.steps(slatePaths), pause) : file.build(slatePaths);
}

/** One save dialog of a series and the file written where it points. */
export interface SaveStep {
  /** Absent for the exports whose dialog has no title. */
  title?: string;
  defaultPath: string;
  filters: FileFilter[];
  file: ExportFile;
}

/** What the view's choices make of the project. */
export interface ExportChoices {
  project: Project;
  narrative: Narrative | undefined;
  offline: boolean;
  /**
   * Media the rough-cut timeline writes as offline clips with the option off: the files the
   * editor agreed to export without. Every other file keeps its full path.
   */
  offlineMedia?: readonly string[];
  source: SelectsSource;
  includeAiPicks: boolean;
  themes: Theme[];
  includeAiPicksThematic: boolean;
  includeSlates: boolean;
  gapSeconds: number;
  starredCount: number;
  /** Captions start with the speaker's name where the speaker changes. */
  captionSpeakerNames?: boolean;
}

export const SLATES_FOLDER = "slates";

/** A path inside the export folder: the file name stays one name directly in it. */
export function inFolder(folder: string, fileName: string): string {
  const name = exportFileName(fileName);
  return folder.endsWith("/") ? `${folder}${name}` : `${folder}/${name}`;
}

const withoutXml = (fileName: string) => fileName.replace(/\.xml$/, "");

const sourceWord = (source: SoundbiteSource) => (source === "ai" ? "AI Selects" : "Segments");

export function sourcesOf(choice: SelectsSource): SoundbiteSource[] {
  return choice === "both" ? ["segments", "ai"] : [choice];
}

// Files by kind, shared by the buttons and by "Download Everything".

export function roughCutFile(c: ExportChoices, narrative: Narrative): ExportFile {
  const name = c.project.name;
  return {
    fileName: `${name} - Rough Cut.xml`,
    build: () =>
      writeRoughCutXml(
        narrative,
        c.project.settings,
        c.project.transcripts,
        `${name} - Rough Cut`,
        c.offline,
        new Set(c.offlineMedia),
      ),
  };
}

export function edlFile(c: ExportChoices, narrative: Narrative): ExportFile {
  const name = c.project.name;
  return {
    fileName: `${name} - Rough Cut.edl`,
    build: () =>
      writeEdl(narrative, c.project.settings, `${name} - Rough Cut`, c.project.transcripts),
  };
}

function cutCaptions(c: ExportChoices, narrative: Narrative) {
  return captionCueSteps(narrative, c.project.transcripts, c.project.settings.frameRate, {
    speakerNames: c.captionSpeakerNames === true,
  });
}

export function captionsSrtFile(c: ExportChoices, narrative: Narrative): ExportFile {
  return steppedFile(`${c.project.name} - Rough Cut.srt`, function* () {
    return writeSrt(yield* cutCaptions(c, narrative));
  });
}

export function captionsVttFile(c: ExportChoices, narrative: Narrative): ExportFile {
  return steppedFile(`${c.project.name} - Rough Cut.vtt`, function* () {
    return writeWebVtt(yield* cutCaptions(c, narrative));
  });
}

export function paperEditFile(c: ExportChoices, narrative: Narrative): ExportFile {
  return {
    fileName: `${c.project.name} - Paper Edit.txt`,
    build: () => writePaperEdit(c.project, narrative),
  };
}

/** None when no section has narration text: then no file is offered. */
export function narrationFile(c: ExportChoices, narrative: Narrative): ExportFile | undefined {
  const text = writeNarrationSuggestions(narrative);
  if (text === undefined) return undefined;
  return { fileName: `${c.project.name} - Narration Suggestions.txt`, build: () => text };
}

export function summaryFile(c: ExportChoices): ExportFile {
  return {
    fileName: `${c.project.name} - Project Summary.txt`,
    build: () => writeProjectSummary(c.project, c.narrative, c.themes, c.starredCount),
  };
}

export function perFileSelectsFile(
  c: ExportChoices,
  transcript: Transcript,
  source: SoundbiteSource,
): ExportFile {
  const fileName = `${baseName(transcript.sourceFileName)} - ${sourceWord(source)}.xml`;
  return steppedFile(fileName, () =>
    transcriptSelectsXmlSteps(transcript, c.project.settings, withoutXml(fileName), {
      offline: c.offline,
      source,
      includeAiPicks: c.includeAiPicks,
    }),
  );
}

export function combinedSelectsFile(c: ExportChoices, source: SoundbiteSource): ExportFile {
  const fileName = `${c.project.name} - Combined ${sourceWord(source)}.xml`;
  return steppedFile(fileName, () =>
    combinedSelectsXmlSteps(
      c.project.transcripts,
      c.project.settings,
      withoutXml(fileName),
      c.gapSeconds,
      { offline: c.offline, source, includeAiPicks: c.includeAiPicks },
    ),
  );
}

export function selectsLogFile(c: ExportChoices): ExportFile {
  return steppedFile(`${c.project.name} - Selects Log.txt`, () =>
    selectsLogSteps(c.project, c.includeAiPicks),
  );
}

export function thematicXmlFile(c: ExportChoices): ExportFile {
  const name = c.project.name;
  return steppedFile(
    `${name} - Thematic Sequence.xml`,
    (slatePaths) =>
      thematicXmlSteps(
        c.project.transcripts,
        c.themes,
        c.project.settings,
        `${name} - Thematic Sequence`,
        {
          offline: c.offline,
          source: "ai",
          includeAiPicks: c.includeAiPicksThematic,
          slatePaths,
          slateDurationSeconds: DEFAULT_SLATE_SECONDS,
        },
      ),
    c.includeSlates
      ? {
          names: c.themes.map((theme) => theme.name),
          folder: inFolder(c.project.exportFolder, SLATES_FOLDER),
        }
      : undefined,
  );
}

export function thematicPaperEditFile(c: ExportChoices): ExportFile {
  return steppedFile(`${c.project.name} - Thematic Paper Edit.txt`, () =>
    thematicPaperEditSteps(
      c.project.name,
      c.themes,
      c.project.transcripts,
      c.project.settings.frameRate,
      "ai",
      undefined,
      c.project.settings.sourceTimecodeInDocuments !== false,
    ),
  );
}

export function transcriptFile(transcript: Transcript): ExportFile {
  return {
    fileName: `${baseName(transcript.sourceFileName)} - Transcript.txt`,
    build: () => formatTranscriptText(transcript),
  };
}

// The buttons' series of save dialogs.

function step(
  c: ExportChoices,
  title: string | undefined,
  filters: FileFilter[],
  file: ExportFile,
): SaveStep {
  return {
    ...(title === undefined ? {} : { title }),
    defaultPath: inFolder(c.project.exportFolder, file.fileName),
    filters,
    file,
  };
}

export type ExportAction =
  | { kind: "roughCut" }
  | { kind: "edl" }
  | { kind: "captionsSrt" }
  | { kind: "captionsVtt" }
  | { kind: "paperEdit" }
  | { kind: "narration" }
  | { kind: "summary" }
  | { kind: "perFile"; transcriptId: string }
  | { kind: "perFileAll" }
  | { kind: "combined" }
  | { kind: "selectsLog" }
  | { kind: "thematicXml" }
  | { kind: "thematicPaperEdit" }
  | { kind: "transcript"; transcriptId: string }
  | { kind: "transcriptsAll" };

/** The save dialogs of one button, in order; empty when there is nothing to export. */
export function saveSteps(c: ExportChoices, action: ExportAction): SaveStep[] {
  const { narrative, project } = c;
  const transcriptOf = (id: string) => project.transcripts.filter((t) => t.id === id);
  switch (action.kind) {
    case "roughCut":
      return narrative
        ? [step(c, "Save Premiere Timeline", XML_FILTERS, roughCutFile(c, narrative))]
        : [];
    case "edl":
      return narrative ? [step(c, "Save EDL", EDL_FILTERS, edlFile(c, narrative))] : [];
    case "captionsSrt":
      return narrative
        ? [step(c, "Save Captions (SRT)", SRT_FILTERS, captionsSrtFile(c, narrative))]
        : [];
    case "captionsVtt":
      return narrative
        ? [step(c, "Save Captions (WebVTT)", VTT_FILTERS, captionsVttFile(c, narrative))]
        : [];
    case "paperEdit":
      return narrative
        ? [step(c, "Save Paper Edit", TEXT_FILTERS, paperEditFile(c, narrative))]
        : [];
    case "narration": {
      const file = narrative && narrationFile(c, narrative);
      return file ? [step(c, undefined, TEXT_FILTERS, file)] : [];
    }
    case "summary":
      return [step(c, undefined, TEXT_FILTERS, summaryFile(c))];
    case "perFile": {
      const both = c.source === "both";
      return transcriptOf(action.transcriptId).flatMap((transcript) =>
        sourcesOf(c.source).map((source) =>
          step(
            c,
            both
              ? `Save ${source === "ai" ? "AI Selects" : "Segments"} Timeline`
              : "Save Just Cuts",
            XML_FILTERS,
            perFileSelectsFile(c, transcript, source),
          ),
        ),
      );
    }
    case "perFileAll":
      return sourcesOf(c.source).flatMap((source) =>
        project.transcripts.map((transcript) => {
          const file = perFileSelectsFile(c, transcript, source);
          return step(c, `Save ${withoutXml(file.fileName)}`, XML_FILTERS, file);
        }),
      );
    case "combined": {
      const both = c.source === "both";
      return sourcesOf(c.source).map((source) =>
        step(
          c,
          both ? `Save Combined ${sourceWord(source)} Timeline` : "Save Combined Timeline",
          XML_FILTERS,
          combinedSelectsFile(c, source),
        ),
      );
    }
    case "selectsLog":
      return [step(c, "Save Full Clip Paper Edit", TEXT_FILTERS, selectsLogFile(c))];
    case "thematicXml":
      return c.themes.length > 0
        ? [step(c, "Save Thematic Sequence", XML_FILTERS, thematicXmlFile(c))]
        : [];
    case "thematicPaperEdit":
      return c.themes.length > 0
        ? [step(c, "Save Thematic Paper Edit", TEXT_FILTERS, thematicPaperEditFile(c))]
        : [];
    case "transcript":
      return transcriptOf(action.transcriptId).map((transcript) =>
        step(c, "Save Transcript", TEXT_FILTERS, transcriptFile(transcript)),
      );
    case "transcriptsAll":
      return project.transcripts.map((transcript) => {
        const file = transcriptFile(transcript);
        return step(c, `Save ${file.fileName.replace(/\.txt$/, "")}`, TEXT_FILTERS, file);
      });
  }
}
