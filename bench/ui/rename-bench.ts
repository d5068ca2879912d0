// A speaker rename in a large project: the change's own task and the save it causes.
//
//   cd ui && npx tsx ../bench/ui/rename-bench.ts --hours 30 --runs 7
//
// The generated project (one transcript per hour) gets a 300-clip rough cut over every
// transcript and enough model picks for at least 5,000 soundbites. Figures:
//   - the store's rename alone (cleaning the name, the speaker, its soundbites, the clips that
//     name it), and the whole task of the change with the automatic save subscribed (the save's
//     synchronous part included), against a star toggle, the change the save path was tuned for;
//   - the save after each: change to written through a stand-in core on a worker thread (node
//     has no scheme, so this path sends the whole text for either change), and what the app's
//     spliced write sends after each change: the bytes of the records written again, against
//     the bytes copied from the earlier write and the whole file. Only changed records cross.

import { performance } from "node:perf_hooks";
import { resetTransport, setTransport } from "../../ui/bridge";
import type {
  Clip,
  Project,
  Section,
  Soundbite,
  Transcript,
} from "../../ui/model/types";
import { saveProjectSafely } from "../../ui/project/effects/files";
import { encodeProject, type FileLayout } from "../../ui/project/format";
import { createAppStore, startAutoSave } from "../../ui/store";
import { noAiDeps } from "../../ui/testing/fakeModel";
import { generateProject } from "./generate";
import { argument, median, tableHead, tableRow } from "./measure";
import { WorkerCore } from "./workerCore";

const SECTIONS = 20;
const CLIPS_PER_SECTION = 15;
const SOUNDBITES = 5000;

function withRoughCut(project: Project): Project {
  const pairs = project.transcripts.flatMap((t) =>
    t.segments.map((s) => ({ t, s })),
  );
  const step = Math.max(
    1,
    Math.floor(pairs.length / (SECTIONS * CLIPS_PER_SECTION)),
  );
  const sections: Section[] = [];
  for (let i = 0; i < SECTIONS; i++) {
    const clips: Clip[] = [];
    for (let j = 0; j < CLIPS_PER_SECTION; j++) {
      const { t, s } =
        pairs[((i * CLIPS_PER_SECTION + j) * step) % pairs.length]!;
      clips.push({
        id: `clip-${i}-${j}`,
        transcriptId: t.id,
        sourceFileName: t.sourceFileName,
        speakerName:
          t.speakers.find((p) => p.id === s.speakerId)?.name ?? "Unknown",
        quoteText: s.text.split(" ").slice(0, 30).join(" "),
        startTime: s.startTime,
        endTime: s.endTime,
        rationale: "Carries the turn of the story.",
        durationSeconds: s.endTime - s.startTime,
        highlighted: false,
      });
    }
    sections.push({
      id: `section-${i}`,
      title: `Section ${i + 1}`,
      description: "Part of the story.",
      editorialRationale: "Why it sits here.",
      clips,
      durationSeconds: clips.reduce((sum, c) => sum + c.durationSeconds, 0),
    });
  }
  // Model picks as a second version of each transcript, until there are enough soundbites.
  const listed = project.transcripts.reduce(
    (sum, t) =>
      sum + t.soundbiteVersions.reduce((n, v) => n + v.soundbites.length, 0),
    0,
  );
  const extra = Math.max(
    0,
    Math.ceil((SOUNDBITES - listed) / project.transcripts.length),
  );
  const transcripts = project.transcripts.map((t): Transcript => {
    if (extra === 0) return t;
    const base = t.soundbiteVersions[0]!.soundbites;
    const picks: Soundbite[] = Array.from({ length: extra }, (_, k) => ({
      ...base[k % base.length]!,
      id: `${t.id}-pick-${k}`,
      aiSelected: true,
      rationale: "Strong.",
    }));
    const version = {
      ...t.soundbiteVersions[0]!,
      id: `${t.id}-picks`,
      label: "Model picks",
      isSegmentBased: false,
      soundbites: picks,
    };
    return { ...t, soundbiteVersions: [...t.soundbiteVersions, version] };
  });
  return {
    ...project,
    transcripts,
    narratives: [
      {
        id: "narrative-1",
        createdAt: "2026-12-01T09:00:00.000Z",
        sections,
        totalDurationSeconds: sections.reduce(
          (sum, s) => sum + s.durationSeconds,
          0,
        ),
        editorialSummary: "A benchmark cut.",
        themes: [],
        modelChoice: "sonnet",
      },
    ],
    currentNarrativeIndex: 0,
  };
}

/**
 * Encodes the project as the app's spliced write does against the layout of the write before,
 * walking its segments as the transport does: bytes sent as text and bytes named as ranges of
 * the earlier file.
 */
function splicer() {
  let layout: FileLayout | null = null;
  let writes = 0;
  return (project: Project) => {
    const start = performance.now();
    const encoded = encodeProject(project, layout, (next) => (layout = next));
    let at = 0;
    let sent = 0;
    let copied = 0;
    for (const segment of encoded.splice!.segments(layout !== null)) {
      const from = at;
      if ("copy" in segment) {
        copied += segment.copy[1];
        at += segment.copy[1];
      } else {
        const bytes = Buffer.byteLength(segment.text);
        sent += bytes;
        at += bytes;
      }
      segment.placed?.(from, at);
    }
    encoded.splice!.written(`write-${++writes}`);
    return { ms: performance.now() - start, sent, copied };
  };
}

const ms = (value: number) => `${value.toFixed(1)} ms`;
const sleep = (wait: number) =>
  new Promise((resolve) => setTimeout(resolve, wait));

async function main() {
  const hours = Number(argument("hours", "30"));
  const runs = Math.max(1, Number(argument("runs", "7")));
  const project = withRoughCut(generateProject(hours));
  const soundbites = project.transcripts.reduce(
    (sum, t) =>
      sum + t.soundbiteVersions.reduce((n, v) => n + v.soundbites.length, 0),
    0,
  );
  const store = createAppStore({
    deleteProjectFile: async () => undefined,
    now: () => new Date().toISOString(),
    ...noAiDeps,
  });
  store.getState().setProjects([project]);
  store.getState().setCurrentProject(project.id);
  const current = () => store.getState().currentProject() as Project;

  // Each run renames the first speaker of a transcript (the one of about half its clips and
  // soundbites), round the project, so no run finds a name already in place.
  let turn = 0;
  const rename = () => {
    const t = current().transcripts[turn % current().transcripts.length]!;
    const speaker = t.speakers[0]!;
    const outcome = store
      .getState()
      .renameSpeaker(t.id, speaker.id, `Interviewer ${turn++}`);
    if (!outcome.ok) throw new Error(outcome.message);
  };
  const toggle = () => {
    const t = current().transcripts[turn % current().transcripts.length]!;
    const bite = t.soundbiteVersions[0]!.soundbites[turn++ % 50]!;
    store.getState().toggleSoundbiteSelection(t.id, bite.id, "segment");
  };
  const timed = (fn: () => void) => {
    const start = performance.now();
    fn();
    return performance.now() - start;
  };

  rename();
  toggle();
  const splice = splicer();
  splice(current()); // the first write sends everything
  const spliced = {
    rename: [] as ReturnType<typeof splice>[],
    toggle: [] as ReturnType<typeof splice>[],
  };
  for (let i = 0; i < runs; i++) {
    rename();
    spliced.rename.push(splice(current()));
    toggle();
    spliced.toggle.push(splice(current()));
  }
  const renameAlone = median(Array.from({ length: runs }, () => timed(rename)));
  const toggleAlone = median(Array.from({ length: runs }, () => timed(toggle)));

  const text = encodeProject(current()).text;
  const core = new WorkerCore();
  setTransport(core);
  await core.seed(current().filePath, text);
  await saveProjectSafely(current()); // the save path now knows the file as written
  const stop = startAutoSave(store, saveProjectSafely);
  const measured = async (fn: () => void) => {
    const start = performance.now();
    fn();
    const task = performance.now() - start;
    while (store.getState().isDirty) await sleep(1);
    return { task, save: performance.now() - start };
  };
  const renames = [];
  const toggles = [];
  for (let i = 0; i < runs; i++) {
    renames.push(await measured(rename));
    toggles.push(await measured(toggle));
  }
  stop();
  const final = current();
  const onDisk = await core.holds(
    final.filePath,
    JSON.stringify(final, null, 2),
  );
  resetTransport();
  await core.close();
  if (onDisk !== true) throw new Error("the last state is not the one on disk");

  const of = (
    samples: { task: number; save: number }[],
    key: "task" | "save",
  ) => median(samples.map((s) => s[key]));
  const kb = (bytes: number) => `${(bytes / 1024).toFixed(1)} KB`;
  const sp = (
    samples: ReturnType<typeof splice>[],
    key: "ms" | "sent" | "copied",
  ) => median(samples.map((s) => s[key]));
  console.log(
    `\n${hours} h project: ${project.transcripts.length} transcripts, 300 clips, ${soundbites} soundbites, ` +
      `file ${(text.length / 1048576).toFixed(1)} MB; medians of ${runs}\n`,
  );
  tableHead([
    "change",
    "store action alone",
    "task with auto-save",
    "change to saved (stand-in core)",
    "spliced write: encoding",
    "sent",
    "copied",
  ]);
  for (const [name, alone, saved, parts] of [
    ["rename", renameAlone, renames, spliced.rename],
    ["star toggle", toggleAlone, toggles, spliced.toggle],
  ] as const) {
    tableRow([
      name,
      ms(alone),
      ms(of(saved, "task")),
      ms(of(saved, "save")),
      ms(sp(parts, "ms")),
      kb(sp(parts, "sent")),
      kb(sp(parts, "copied")),
    ]);
  }
  tableRow(["(whole file)", "", "", "", "", kb(Buffer.byteLength(text)), ""]);
}

main().catch((error: unknown) => {
  console.error("[bench] failed:", error);
  process.exit(1);
});
