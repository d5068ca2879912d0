// Cost of the rough-cut engine's pure steps on large projects.
//
//   cd ui && npm run bench:narrative -- --hours 1,10,30
//
// Figures, each against a baseline measured in the same run:
//   - buildNarrativePrompt, buildStoryOutlinePrompt and splitIntoSentences over every segment,
//     vs JSON.stringify of the same transcripts, per project size (linear when ms per hour
//     stays flat); sentence splitting also on a copy whose words end sentences every 12 words;
//   - extractJson of a 2 MB answer wrapped in prose vs JSON.parse of the bare object;
//   - removeDuplicateClips on 100, 300 and 1,000 clips with distinct quotes (the worst case:
//     every clip is compared with every one kept before it).

import { extractJson } from "../../ui/ai/json";
import { removeDuplicateClips } from "../../ui/ai/narrative/duplicates";
import { buildStoryOutlinePrompt } from "../../ui/ai/narrative/outline";
import { buildNarrativePrompt } from "../../ui/ai/narrative/prompt";
import { splitIntoSentences } from "../../ui/ai/sentences";
import type {
  Clip,
  Narrative,
  NarrativeConfig,
  Transcript,
} from "../../ui/model/types";
import { generateProject } from "./generate";
import { argument, medianTime } from "./measure";

const VOCABULARY = (
  "the river came up over the bank that night and we had maybe an hour to get the animals " +
  "out my father stood in the doorway watching the water he said nothing for a long time"
).split(" ");

const f = (ms: number) => `${ms.toFixed(1)} ms`;
const ratio = (ms: number, base: number) => `${(ms / base).toFixed(2)}x`;

/** The same transcripts with every twelfth word ending a sentence. */
function withSentenceEnds(transcripts: Transcript[]): Transcript[] {
  return transcripts.map((t) => ({
    ...t,
    segments: t.segments.map((s) => ({
      ...s,
      words: s.words.map((w, i) =>
        i % 12 === 11 ? { ...w, word: `${w.word}.` } : w,
      ),
    })),
  }));
}

function allSentences(transcripts: Transcript[]): number {
  let count = 0;
  for (const t of transcripts) {
    for (const s of t.segments) count += splitIntoSentences(s).length;
  }
  return count;
}

const config: NarrativeConfig = {
  targetLengthSeconds: 600,
  modelChoice: "sonnet",
  enableNarration: true,
  storyArcId: "thematic",
};

function promptFigures(hours: number, runs: number) {
  const project = generateProject(hours);
  const { transcripts, context } = project;
  const words = transcripts.reduce((n, t) => n + t.words.length, 0);
  const punctuated = withSentenceEnds(transcripts);
  const base = medianTime(runs, () => JSON.stringify(transcripts));
  const narrative = medianTime(runs, () =>
    buildNarrativePrompt(transcripts, context, config),
  );
  const outline = medianTime(runs, () =>
    buildStoryOutlinePrompt(transcripts, context),
  );
  const sentences = medianTime(runs, () => allSentences(transcripts));
  const sentencesPunctuated = medianTime(runs, () => allSentences(punctuated));
  const size = buildNarrativePrompt(transcripts, context, config).user.length;
  console.log(
    `[bench] ${hours} h: ${transcripts.length} transcripts, ${words} words, ` +
      `${allSentences(punctuated)} sentences (punctuated), user text ${(size / 1e6).toFixed(2)} MB`,
  );
  const row = (label: string, ms: number) =>
    console.log(
      `  ${label.padEnd(38)} ${f(ms).padStart(10)}  ${ratio(ms, base).padStart(7)}  ${(ms / hours).toFixed(2)} ms/h`,
    );
  row("JSON.stringify(transcripts) (baseline)", base);
  row("buildNarrativePrompt", narrative);
  row("buildStoryOutlinePrompt", outline);
  row("splitIntoSentences, all segments", sentences);
  row("splitIntoSentences, punctuated", sentencesPunctuated);
}

function extractFigures(runs: number) {
  const project = generateProject(3);
  const clips = project.transcripts.flatMap((t) =>
    t.segments.map((s) => ({
      transcriptId: t.id,
      sourceFileName: t.sourceFileName,
      speakerName: "Speaker A",
      quoteText: s.text,
      startTime: s.startTime,
      endTime: s.endTime,
      rationale: "Because it lands.",
    })),
  );
  const answer: Record<string, unknown> = {
    editorialSummary: "Summary",
    sections: [] as unknown[],
    totalDurationSeconds: 600,
  };
  let bare = "";
  for (let i = 0; bare.length < 2_000_000; i += 10) {
    (answer.sections as unknown[]).push({
      title: `Section ${i}`,
      clips: clips.slice(i % clips.length, (i % clips.length) + 10),
    });
    if (i % 200 === 0) bare = JSON.stringify(answer, null, 2);
  }
  bare = JSON.stringify(answer, null, 2);
  const wrapped = `I read every transcript [1] and here is my cut.\n\n${bare}\n\nLet me know {if} you want changes.`;
  const base = medianTime(runs, () => JSON.parse(bare));
  const prose = medianTime(runs, () => extractJson(wrapped));
  const fencedAnswer = `Here:\n\`\`\`json\n${bare}\n\`\`\`\nDone.`;
  const fenced = medianTime(runs, () => extractJson(fencedAnswer));
  const brace = wrapped.replace("[1]", "(1)");
  const scanned = medianTime(runs, () => extractJson(brace));
  console.log(
    `[bench] extractJson, ${(bare.length / 1e6).toFixed(2)} MB answer`,
  );
  console.log(`  JSON.parse of the bare object (baseline) ${f(base)}`);
  console.log(
    `  fenced block                            ${f(fenced)}  ${ratio(fenced, base)}`,
  );
  console.log(
    `  prose around, bracket scan              ${f(scanned)}  ${ratio(scanned, base)}`,
  );
  console.log(
    `  prose with a footnote "[1]" first       ${f(prose)}  ${ratio(prose, base)}  (reads the footnote's small array)`,
  );
}

/** Thirty words no other clip has, so no two clips are alike. */
const distinctQuote = (c: number) =>
  Array.from({ length: 30 }, (_, k) => `w${c}x${k}`).join(" ");

/** Thirty words drawn from the generator's vocabulary, so every clip shares words with many. */
const sharedQuote = (c: number) =>
  Array.from(
    { length: 30 },
    (_, k) => VOCABULARY[(c * 31 + k * k * 7) % VOCABULARY.length],
  ).join(" ");

function narrativeOf(count: number, quoteOf: (c: number) => string): Narrative {
  const sections = [];
  for (let s = 0; s * 10 < count; s++) {
    const clips: Clip[] = [];
    for (let c = s * 10; c < Math.min(count, s * 10 + 10); c++) {
      const quote = quoteOf(c);
      clips.push({
        id: `c${c}`,
        transcriptId: `t${c % 7}`,
        sourceFileName: "a.mov",
        speakerName: "A",
        quoteText: quote,
        startTime: c * 10,
        endTime: c * 10 + 8,
        rationale: "",
        durationSeconds: 8,
        highlighted: false,
      });
    }
    sections.push({
      id: `s${s}`,
      title: `S${s}`,
      description: "",
      editorialRationale: "",
      clips,
      durationSeconds: clips.length * 8,
    });
  }
  return {
    id: "n",
    createdAt: "",
    sections,
    totalDurationSeconds: count * 8,
    editorialSummary: "",
    themes: [],
    modelChoice: "sonnet",
  };
}

function duplicateFigures(runs: number) {
  for (const [label, quoteOf] of [
    ["distinct 30-word quotes", distinctQuote],
    ["30-word quotes from one small vocabulary", sharedQuote],
  ] as const) {
    console.log(`[bench] removeDuplicateClips, ${label}`);
    let previous = 0;
    for (const count of [100, 300, 1000]) {
      const narrative = narrativeOf(count, quoteOf);
      const ms = medianTime(runs, () => removeDuplicateClips(narrative));
      const left = removeDuplicateClips(narrative).sections.reduce(
        (n, s) => n + s.clips.length,
        0,
      );
      const growth =
        previous > 0 ? `  ${(ms / previous).toFixed(1)}x the last` : "";
      console.log(
        `  ${String(count).padStart(5)} clips ${f(ms).padStart(10)}  ${left} kept${growth}`,
      );
      previous = ms;
    }
  }
}

const runs = Number(argument("runs", "5"));
for (const hours of argument("hours", "1,10,30").split(",").map(Number)) {
  promptFigures(hours, runs);
}
extractFigures(runs);
duplicateFigures(runs);
