// Cost of saving a large project on the page's event thread.
//
//   cd ui && npm run bench -- --hours 30
//
// Figures, each against a baseline measured in the same run:
//   - serialization of a save: full (cold cache) and incremental after one star toggle, vs
//     JSON.stringify of the same transcripts (compact) and of the whole project (pretty);
//   - the envelope the bridge sends (spliced literal vs JSON.stringify({cmd, args}));
//   - the guard's recognition of its own last write (string compare vs JSON.parse of the file);
//   - writes and the longest event-loop stall for a burst of 20 changes through auto-save and
//     the save queue, with a stand-in core on a worker thread (each message is copied to it and
//     its answers come back asynchronously, as over the real channel).

import { monitorEventLoopDelay, performance } from "node:perf_hooks";
import { encodeEnvelope, resetTransport, setTransport } from "../../ui/bridge";
import type { Project } from "../../ui/model/types";
import { saveProjectSafely } from "../../ui/project/effects/files";
import {
  encodeProject,
  serializeProject,
  serializeProjectUncached,
} from "../../ui/project/format";
import { createAppStore, startAutoSave } from "../../ui/store";
import { generateProject } from "./generate";
import { WorkerCore } from "./workerCore";
import { noAiDeps } from "../../ui/testing/fakeModel";

function argument(name: string, fallback: string): string {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 ? (process.argv[at + 1] ?? fallback) : fallback;
}

function time<T>(fn: () => T): { ms: number; value: T } {
  const start = performance.now();
  const value = fn();
  return { ms: performance.now() - start, value };
}

function medianOf(samples: number[]): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] as number;
}

function median(runs: number, fn: () => unknown): number {
  return medianOf(Array.from({ length: runs }, () => time(fn).ms));
}

const f = (ms: number) => `${ms.toFixed(1)} ms`;
const ratio = (ms: number, base: number) => `${(ms / base).toFixed(3)}x`;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  const hours = Number(argument("hours", "30"));
  const runs = Number(argument("runs", "5"));
  const built = time(() => generateProject(hours));
  const project = built.value;
  console.log(
    `[bench] ${hours} h project: ${project.transcripts.length} transcripts, generated in ${f(built.ms)}`,
  );

  const base = median(runs, () => JSON.stringify(project.transcripts));
  const pretty = median(runs, () => serializeProjectUncached(project));
  const cold = time(() => encodeProject(project));
  const text = cold.value.text;
  console.log(`[bench] file size ${(text.length / 1048576).toFixed(1)} MB`);
  console.log(
    `[bench] baseline JSON.stringify(transcripts)               ${f(base)}`,
  );
  console.log(
    `[bench] JSON.stringify(project, null, 2)                   ${f(pretty)}  ${ratio(pretty, base)}`,
  );
  console.log(
    `[bench] full save serialization, cold cache (text+literal) ${f(cold.ms)}  ${ratio(cold.ms, base)}`,
  );

  const store = createAppStore({
    deleteProjectFile: async () => undefined,
    now: () => new Date().toISOString(),
    ...noAiDeps,
  });
  store.getState().setProjects([project]);
  store.getState().setCurrentProject(project.id);
  const toggle = (n: number) => {
    const t = project.transcripts[n % project.transcripts.length]!;
    const bite = t.soundbiteVersions[0]!.soundbites[n % 50]!;
    store.getState().toggleSoundbiteSelection(t.id, bite.id, "segment");
    return store.getState().currentProject() as Project;
  };
  const samples: number[] = [];
  let latest = project;
  for (let i = 0; i < runs; i++) {
    latest = toggle(i);
    samples.push(time(() => encodeProject(latest)).ms);
  }
  const inc = medianOf(samples);
  console.log(
    `[bench] incremental save serialization after a toggle    ${f(inc)}  ${ratio(inc, base)}`,
  );
  if (serializeProject(latest) !== JSON.stringify(latest, null, 2)) {
    throw new Error("the cached text differs from the native writer's");
  }

  const encoded = encodeProject(latest);
  const spliced = median(runs, () =>
    encodeEnvelope("write_text_file", {
      path: latest.filePath,
      contents: encoded,
    }),
  );
  const plain = median(runs, () =>
    JSON.stringify({
      cmd: "write_text_file",
      args: { path: latest.filePath, contents: encoded.text },
    }),
  );
  console.log(
    `[bench] envelope with spliced literal                     ${f(spliced)}  vs JSON.stringify envelope ${f(plain)}`,
  );
  const flat = encoded.text.split("\n").join("\n"); // an equal text in another string, as a read returns
  const compare = median(runs, () => flat === encoded.text);
  const parse = median(Math.min(runs, 3), () => JSON.parse(flat));
  console.log(
    `[bench] guard: compare with the last write                ${f(compare)}  vs JSON.parse of the file ${f(parse)}`,
  );

  // A burst of 20 changes through auto-save and the save queue.
  const core = new WorkerCore();
  setTransport(core);
  await core.seed(latest.filePath, encoded.text);
  await saveProjectSafely(latest); // the guard now knows its last write

  // One save (guarded read + write) against the raw transfer of the same bytes.
  const flatEnvelope = JSON.stringify({
    cmd: "write_text_file",
    args: { path: "/tmp/elsewhere.tessaro", contents: flat },
  });
  const transfers: number[] = [];
  const saves: number[] = [];
  for (let i = 0; i < Math.min(runs, 3); i++) {
    let t0 = performance.now();
    await core.post(flatEnvelope);
    transfers.push(performance.now() - t0);
    latest = toggle(200 + i);
    t0 = performance.now();
    await saveProjectSafely(latest);
    saves.push(performance.now() - t0);
  }
  const transfer = medianOf(transfers);
  const save = medianOf(saves);
  console.log(
    `[bench] raw transfer of the file text to the core (write) ${f(transfer)}`,
  );
  console.log(
    `[bench] one save after a toggle (read back + compare + write) ${f(save)}  ${ratio(save, transfer)} of the transfer`,
  );

  const stop = startAutoSave(store, saveProjectSafely);
  core.counts.clear();
  const lag = monitorEventLoopDelay({ resolution: 2 });
  await sleep(50);
  lag.enable();
  const start = performance.now();
  for (let i = 0; i < 20; i++) {
    toggle(100 + i);
    await sleep(1);
  }
  while (store.getState().isDirty) await sleep(5);
  const burst = performance.now() - start;
  lag.disable();
  stop();
  resetTransport();
  const final = store.getState().currentProject() as Project;
  const onDisk = await core.holds(
    final.filePath,
    JSON.stringify(final, null, 2),
  );
  await core.close();
  if (onDisk !== true) throw new Error("the last state is not the one on disk");
  console.log(
    `[bench] burst of 20 changes: ${core.counts.get("write_text_file") ?? 0} writes, ` +
      `${core.counts.get("read_text_file") ?? 0} guard reads, ${f(burst)} until clean; last state on disk`,
  );
  console.log(
    `[bench] longest event-loop stall during the burst          ${f(lag.max / 1e6)}`,
  );
}

main().catch((error: unknown) => {
  console.error("[bench] failed:", error);
  process.exit(1);
});
