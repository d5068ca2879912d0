// Writes the project the download benchmarks export: a generated project with a 300-clip rough
// cut, stars, the model's picks and a theme grouping, its export folder given.
//
//   npx tsx ../bench/ui/download-project.ts --hours 30 --out /tmp/30h.tessaro --export-folder /tmp/out

import { writeFileSync } from "node:fs";
import type { Project } from "../../ui/model/types";
import { serializeProjectUncached } from "../../ui/project/format";
import { addExportMaterial } from "./exportMaterial";
import { generateProject } from "./generate";
import { argument } from "./measure";

const hours = Number(argument("hours", "30"));
const out = argument("out", `download-${hours}h.tessaro`);
// The rough cut and the theme grouping come already in the project's own fields.
const { project: base } = addExportMaterial(generateProject(hours));
const project: Project = {
  ...base,
  filePath: out,
  exportFolder: argument("export-folder", base.exportFolder),
};
writeFileSync(out, serializeProjectUncached(project));
console.log(
  `[download-project] ${hours} h, ${project.transcripts.length} transcripts → ${out}`,
);
