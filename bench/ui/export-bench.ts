// Cost of the timeline writers on generated projects, against JSON.stringify of the same
// transcripts measured in the same run (the goal: at most 3x, and linear in project size).
//
//   cd ui && npx tsx ../bench/ui/export-bench.ts --hours 1,10,30 --runs 5

import {
  writeCombinedSelectsXml,
  writeRoughCutXml,
  writeThematicXml,
} from "../../ui/export";
import { addExportMaterial } from "./exportMaterial";
import { generateProject } from "./generate";
import { argument, medianTime, tableHead, tableRow } from "./measure";

const hoursList = argument("hours", "1,10,30").split(",").map(Number);
const runs = Number(argument("runs", "5"));
const segments = {
  offline: false,
  source: "segments" as const,
  includeAiPicks: true,
};

tableHead([
  "hours",
  "JSON.stringify (transcripts)",
  "rough cut (300 clips)",
  "combined selects",
  "thematic",
  "output sizes (KB)",
]);
for (const hours of hoursList) {
  const { project, narrative, themes } = addExportMaterial(
    generateProject(hours),
  );
  const { transcripts, settings } = project;
  let sizes: number[] = [];
  const writers = [
    () =>
      writeRoughCutXml(narrative, settings, transcripts, "Rough Cut", false),
    () =>
      writeCombinedSelectsXml(transcripts, settings, "Combined", 5, segments),
    () => writeThematicXml(transcripts, themes, settings, "Thematic", segments),
  ];
  sizes = writers.map((w) => Math.round(w().length / 1024));
  // No untimed first run: each writer's first run is part of what the export costs.
  const untimed = { warmUp: false };
  const base = medianTime(runs, () => JSON.stringify(transcripts), untimed);
  const times = writers.map((w) => medianTime(runs, w, untimed));
  const cell = (ms: number) =>
    `${ms.toFixed(1)} ms (${(ms / base).toFixed(2)}x)`;
  tableRow([
    hours,
    `${base.toFixed(1)} ms`,
    ...times.map(cell),
    sizes.join(" / "),
  ]);
}
