// "Download Everything" on generated projects: time per output group and in total against
// JSON.stringify of the whole project, the longest stretch the page's event thread would be
// held between two yields, and the same bytes written straight to disk (one write per file,
// as the bridge gets them) in the same run. Files go to a temporary folder through node's fs,
// standing in for the core's write_text_file.
//
//   scripts/tessaro bench download -- --hours 30 --runs 3

import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { downloadEverything } from "../../ui/export/effects/downloadEverything";
import type { ExportCore } from "../../ui/export/effects/exportFiles";
import type { ExportChoices } from "../../ui/export/view/actions";
import { selectsCounts } from "../../ui/export/view/derived";
import { addExportMaterial } from "./exportMaterial";
import { generateProject } from "./generate";
import { argument, median, tableHead, tableRow } from "./measure";

const hoursList = argument("hours", "30").split(",").map(Number);
const runs = Number(argument("runs", "3"));

interface Run {
  totalMs: number;
  groups: Map<string, number>;
  longestBlockMs: number;
  /** The group the longest stretch ended in. */
  longestIn: string;
  files: { path: string; text: string }[];
}

async function once(choices: ExportChoices, folder: string): Promise<Run> {
  const files: { path: string; text: string }[] = [];
  const core: ExportCore = {
    writeText: async (path, contents) => {
      writeFileSync(path, contents);
      files.push({ path, text: contents });
    },
    writeBinary: async () => {},
    exists: async () => true,
    pickSave: async () => null,
    pickFolder: async () => null,
  };
  const groups = new Map<string, number>();
  let group = "";
  let groupStart = 0;
  let lastYield = performance.now();
  let longestBlockMs = 0;
  let longestIn = "";
  const start = performance.now();
  await downloadEverything(
    { ...choices, project: { ...choices.project, exportFolder: folder } },
    {
      core,
      resolution: choices.project.settings.resolution,
      setProgress: (text) => {
        const now = performance.now();
        if (group !== "") groups.set(group, now - groupStart);
        group = text;
        groupStart = now;
      },
      updateExportFolder: () => {},
      onExported: () => {},
      onAlert: (alert) => console.error("unexpected alert", alert),
      // The page yields to its event loop here; measure what ran since the last yield.
      pause: async () => {
        const stretch = performance.now() - lastYield;
        if (stretch > longestBlockMs) {
          longestBlockMs = stretch;
          longestIn = group;
        }
        await new Promise((resolve) => setTimeout(resolve, 0));
        lastYield = performance.now();
      },
    },
  );
  const totalMs = performance.now() - start;
  const last = performance.now() - lastYield;
  if (last > longestBlockMs) {
    longestBlockMs = last;
    longestIn = "(after the last file)";
  }
  return { totalMs, groups, longestBlockMs, longestIn, files };
}

async function main(): Promise<void> {
  for (const hours of hoursList) {
    const { project, narrative, themes } = addExportMaterial(
      generateProject(hours),
    );
    const counts = selectsCounts(project, "segments", false);
    const choices: ExportChoices = {
      project,
      narrative,
      offline: false,
      source: "segments",
      includeAiPicks: false,
      themes,
      includeAiPicksThematic: true,
      includeSlates: false,
      gapSeconds: 5,
      starredCount: counts.starred,
    };
    const folder = mkdtempSync(join(tmpdir(), "tessaro-download-bench-"));
    try {
      const stringify: number[] = [];
      const results: Run[] = [];
      const direct: number[] = [];
      for (let i = 0; i < runs; i++) {
        let t = performance.now();
        JSON.stringify(project);
        stringify.push(performance.now() - t);
        const run = await once(choices, folder);
        results.push(run);
        t = performance.now();
        for (const file of run.files) writeFileSync(file.path, file.text);
        direct.push(performance.now() - t);
      }
      const base = median(stringify);
      const last = results.at(-1) as Run;
      const bytes = last.files.reduce(
        (sum, f) => sum + Buffer.byteLength(f.text),
        0,
      );
      console.log(
        `\n${hours} h: ${project.transcripts.length} transcripts, ${narrative.sections.reduce((n, s) => n + s.clips.length, 0)} clips, ` +
          `${themes.length} themes, ${last.files.length} files, ${(bytes / 1048576).toFixed(1)} MB written`,
      );
      console.log(
        `JSON.stringify(project): ${base.toFixed(1)} ms (median of ${runs})`,
      );
      tableHead(["group", "median ms", "× JSON.stringify"]);
      for (const name of last.groups.keys()) {
        const ms = median(results.map((r) => r.groups.get(name) ?? 0));
        tableRow([name, ms.toFixed(1), (ms / base).toFixed(2)]);
      }
      const total = median(results.map((r) => r.totalMs));
      const writes = median(direct);
      tableRow(["total", total.toFixed(1), (total / base).toFixed(2)]);
      console.log(
        `same bytes written directly, one write per file: ${writes.toFixed(1)} ms; ` +
          `longest stretch without a yield: ${median(results.map((r) => r.longestBlockMs)).toFixed(1)} ms ` +
          `(last run: ${last.longestBlockMs.toFixed(1)} ms in "${last.longestIn}"); ` +
          `heap used after: ${(process.memoryUsage().heapUsed / 1048576).toFixed(0)} MB`,
      );
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  }
}

void main();
