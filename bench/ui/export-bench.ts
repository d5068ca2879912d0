// Cost of the timeline writers on generated projects, against JSON.stringify of the same
// transcripts measured in the same run (the goal: at most 3x, and linear in project size).
//
//   cd ui && npx tsx ../bench/ui/export-bench.ts --hours 1,10,30 --runs 5

import { performance } from "node:perf_hooks";
import {
  writeCombinedSelectsXml,
  writeRoughCutXml,
  writeThematicXml,
} from "../../ui/export";
import { addExportMaterial } from "./exportMaterial";
import { generateProject } from "./generate";

function argument(name: string, fallback: string): string {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 ? (process.argv[at + 1] ?? fallback) : fallback;
}

function median(runs: number, fn: () => unknown): number {
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    fn();
    samples.push(performance.now() - start);
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)] as number;
}

const hoursList = argument("hours", "1,10,30").split(",").map(Number);
const runs = Number(argument("runs", "5"));
const segments = {
  offline: false,
  source: "segments" as const,
  includeAiPicks: true,
};

console.log(
  "| hours | JSON.stringify (transcripts) | rough cut (300 clips) | combined selects | thematic | output sizes (KB) |",
);
console.log("|---|---|---|---|---|---|");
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
  const base = median(runs, () => JSON.stringify(transcripts));
  const times = writers.map((w) => median(runs, w));
  const cell = (ms: number) =>
    `${ms.toFixed(1)} ms (${(ms / base).toFixed(2)}x)`;
  console.log(
    `| ${hours} | ${base.toFixed(1)} ms | ${times.map(cell).join(" | ")} | ${sizes.join(" / ")} |`,
  );
}
