// Cost of the soundbite request text of one long interview: buildSoundbitePrompt (sentence
// splitting of every segment, one timed line per sentence) of a 1-, 2- and 3-hour interview
// (--hours), against JSON.stringify of the same transcript in the same run. Linear when the ms
// per hour stay flat.
//
//   cd ui && npx tsx ../bench/ui/soundbites-prompt-bench.ts --runs 9 [--hours 1,2,3]

import { buildSoundbitePrompt } from "../../ui/ai/soundbites/prompt";
import type { Transcript } from "../../ui/model/types";
import { fakeOutline } from "../../ui/testing/fakeModel";
import { generateProject, laidEndToEnd } from "./generate";
import { argument, medianTime, tableHead, tableRow } from "./measure";

/** One interview of `hours` hours: the generated hour-long transcripts laid end to end. */
function interview(hours: number): Transcript {
  const parts = generateProject(hours, 7).transcripts;
  return {
    ...(parts[0] as Transcript),
    speakers: parts.flatMap((p) => p.speakers),
    ...laidEndToEnd(parts),
    soundbiteVersions: [],
  };
}

const runs = Number(argument("runs", "9"));
const hoursList = argument("hours", "1,2,3").split(",").map(Number);
const options = {
  durationRange: { min: 5, max: 30 },
  autoSelect: true,
  outline: fakeOutline,
};
tableHead([
  "interview",
  "segments",
  "request text",
  "buildSoundbitePrompt",
  "ms per hour",
  "JSON.stringify",
  "ratio",
]);
for (const hours of hoursList) {
  const transcript = interview(hours);
  let chars = 0;
  const build = medianTime(runs, () => {
    const { system, user } = buildSoundbitePrompt(transcript, options);
    chars = system.length + user.length;
  });
  const json = medianTime(runs, () => JSON.stringify(transcript));
  tableRow([
    `${hours} h`,
    transcript.segments.length,
    `${(chars / 1e6).toFixed(2)} M chars`,
    `${build.toFixed(1)} ms`,
    `${(build / hours).toFixed(1)} ms`,
    `${json.toFixed(1)} ms`,
    `${(build / json).toFixed(2)}x`,
  ]);
}
