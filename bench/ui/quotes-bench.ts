// Cost of the quote check on large projects.
//
//   cd ui && npm run bench:quotes [-- --hours 30]
//
// Figures, each against JSON.stringify of the same material in the same run:
//   - the summary of a 300-clip narrative over a 30-hour project (every clip checked against
//     its transcript's words), cold (the transcripts' word indexes built on the way, as on the
//     first showing of the narrative) and warm (indexes kept, as on every later render);
//   - the same 300 clips with "Fix timing" looked up for each differing one (20 of them);
//   - the match search for one quote in a 3-hour transcript (the first three interviews laid
//     end to end; fewer in a shorter project), found and not found.

import {
  countStatuses,
  findQuoteTiming,
  quoteSummary,
  reportClip,
} from "../../ui/ai/quotes";
import { checkQuote } from "../../ui/ai/quotes/check";
import type { Clip, Transcript } from "../../ui/model/types";
import { generateProject, laidEndToEnd, random } from "./generate";
import { argument, medianTime } from "./measure";

const ms = (n: number) => `${n.toFixed(2)} ms`;

function clipsOver(transcripts: Transcript[], count: number): Clip[] {
  const rand = random(7);
  const clips: Clip[] = [];
  for (let i = 0; i < count; i++) {
    const t = transcripts[
      Math.floor(rand() * transcripts.length)
    ] as Transcript;
    const s = t.segments[Math.floor(rand() * t.segments.length)]!;
    let quoteText = s.text;
    let startTime = s.startTime;
    let endTime = s.endTime;
    // One clip in thirty has a made-up quote, one in thirty is timed 20 s off.
    if (i % 30 === 7)
      quoteText = "The committee never once answered a single letter we sent.";
    if (i % 30 === 19) {
      startTime += 20;
      endTime += 20;
    }
    clips.push({
      id: `c${i}`,
      transcriptId: t.id,
      sourceFileName: t.sourceFileName,
      speakerName: "",
      quoteText,
      startTime,
      endTime,
      rationale: "",
      durationSeconds: endTime - startTime,
      highlighted: false,
    });
  }
  return clips;
}

function longTranscript(parts: Transcript[]): Transcript {
  return { ...(parts[0] as Transcript), id: "t-3h", ...laidEndToEnd(parts) };
}

const hours = Number(argument("hours", "30"));
const project = generateProject(hours);
const clips = clipsOver(project.transcripts, 300);
const words = project.transcripts.reduce((n, t) => n + t.words.length, 0);
console.log(
  `[quotes] ${hours} h project: ${project.transcripts.length} transcripts, ${words} words, 300 clips`,
);

let fresh: Transcript[] = project.transcripts;
const summary = (transcripts: Transcript[]) =>
  quoteSummary(
    countStatuses(
      clips.map(
        (c) =>
          checkQuote(transcripts, {
            text: c.quoteText,
            transcriptId: c.transcriptId,
            startTime: c.startTime,
            endTime: c.endTime,
          }).status,
      ),
    ),
  );
console.log(`[quotes] summary: "${summary(project.transcripts)}"`);
// Shallow copies are new records, so the index cache misses as on a first showing.
const cold = medianTime(9, () => summary(fresh), {
  prepare: () => {
    fresh = project.transcripts.map((t) => ({ ...t }));
  },
});
const warm = medianTime(21, () => summary(project.transcripts));
const reports = medianTime(9, () =>
  clips.map((c) => reportClip(project.transcripts, c)),
);
const stringifyAll = medianTime(5, () => JSON.stringify(project.transcripts));
console.log(`[quotes] summary of 300 clips, cold:        ${ms(cold)}`);
console.log(`[quotes] summary of 300 clips, warm:        ${ms(warm)}`);
console.log(`[quotes] 300 reports with fixes (warm):     ${ms(reports)}`);
console.log(
  `[quotes] JSON.stringify of the ${hours} h transcripts: ${ms(stringifyAll)}`,
);

const long = longTranscript(project.transcripts.slice(0, 3));
const longHours = Number((long.durationSeconds / 3600).toFixed(1));
const target = long.segments[Math.floor(long.segments.length * 0.8)]!;
const found = {
  text: target.text,
  transcriptId: long.id,
  startTime: 10,
  endTime: 20,
};
const nowhere = {
  ...found,
  text: "The committee never once answered a single letter we sent.",
};
const timing = findQuoteTiming([long], found);
console.log(
  `[quotes] ${longHours} h transcript: ${long.words.length} words; quote of ${target.text.split(" ").length} words found at ${timing?.startTime.toFixed(2)} s (segment at ${target.startTime.toFixed(2)} s)`,
);
const search = medianTime(15, () => findQuoteTiming([long], found));
const searchMiss = medianTime(15, () => findQuoteTiming([long], nowhere));
const stringifyLong = medianTime(15, () => JSON.stringify(long));
console.log(
  `[quotes] match search in ${longHours} h, found:       ${ms(search)}`,
);
console.log(
  `[quotes] match search in ${longHours} h, not found:   ${ms(searchMiss)}`,
);
console.log(
  `[quotes] JSON.stringify of the ${longHours} h transcript: ${ms(stringifyLong)}`,
);
