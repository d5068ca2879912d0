// Time to draw and write one title slate in the real app (test build, --automation), timed in
// the page around makeSlates for one name: canvas drawing, PNG encoding and the core's write;
// and the longest stretch the page went without a turn of its event loop meanwhile (a message
// task posted again each time it runs: the largest gap between two of them). Baseline in the
// same run: the same frame drawn on a canvas, encoded by the canvas's own `toDataURL` and
// written through the same core command.
//
//   cd ui && DISPLAY=:N TESSARO_APP=$PWD/../build/dev/tessaro node ../bench/ui/slates-bench.mjs
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import {
  makeSandbox,
  startApp,
  writeGrantStore,
} from "../../ui/e2e/harness.mjs";
import { WATCH_TURNS } from "../pageTurns.mjs";

const runs = Number(process.env.BENCH_RUNS ?? 10);
const sandbox = makeSandbox();
const folder = join(sandbox.home, "Documents", "Slates");
mkdirSync(folder, { recursive: true });
writeGrantStore(sandbox, { trees: [folder] });

// Runs `work` (a promise-returning function body) in the page while a message task reposts
// itself; answers [ms, longest gap between two of its runs] or the error's text.
const WATCHED = `${WATCH_TURNS}
  const watch = (work, done) => {
    const turns = watchTurns();
    turns.start();
    const start = performance.now();
    work().then(
      () => {
        const ms = performance.now() - start;
        done([ms, turns.end()]);
      },
      (e) => { turns.end(); done(String(e)); });
  };`;

const app = await startApp(sandbox);
const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
try {
  const rows = [];
  for (const [width, height] of [
    [1920, 1080],
    [3840, 2160],
  ]) {
    const own = [];
    const base = [];
    for (let i = 0; i < runs; i++) {
      const name = `Theme number ${i} of the run`;
      const ours = await app.driver.executeAsyncScript(
        `${WATCHED}
         const [name, folder, resolution, done] = arguments;
         watch(() => window.__tessaro_export__.makeSlates([name], folder, resolution), done);`,
        name,
        folder,
        { width, height },
      );
      // A failed slate answers its error, which must not pass for a time.
      if (!Array.isArray(ours))
        throw new Error(`slate ${width}x${height} failed: ${ours}`);
      own.push(ours);
      const theirs = await app.driver.executeAsyncScript(
        `${WATCHED}
         const [name, path, width, height, done] = arguments;
         watch(async () => {
           const canvas = document.createElement("canvas");
           canvas.width = width;
           canvas.height = height;
           const context = canvas.getContext("2d");
           context.fillStyle = "#000000";
           context.fillRect(0, 0, width, height);
           context.font = "bold " + Math.round(height / 14) + "px sans-serif";
           context.fillStyle = "#FFFFFF";
           context.textAlign = "center";
           context.textBaseline = "middle";
           context.fillText(name, width / 2, height / 2);
           const dataBase64 = canvas.toDataURL("image/png").slice("data:image/png;base64,".length);
           const message = JSON.stringify({ cmd: "write_binary_file_base64", args: { path, dataBase64 } });
           await window.webkit.messageHandlers.tessaro.postMessage(message);
         }, done);`,
        name,
        join(folder, `baseline-${i}.png`),
        width,
        height,
      );
      if (!Array.isArray(theirs))
        throw new Error(`baseline ${width}x${height} failed: ${theirs}`);
      base.push(theirs);
    }
    const baseMs = median(base.map((s) => s[0]));
    for (const [label, samples] of [
      ["makeSlates (own PNG encoder)", own],
      ["canvas toDataURL (baseline)", base],
    ]) {
      const ms = median(samples.map((s) => s[0]));
      const max = Math.max(...samples.map((s) => s[0]));
      const block = median(samples.map((s) => s[1]));
      rows.push(
        `| ${width}x${height} | ${label} | ${ms.toFixed(1)} | ${max.toFixed(1)} | ${block.toFixed(1)} | ${(ms / baseMs).toFixed(2)} |`,
      );
    }
  }
  console.log(`\none slate per run, ${runs} runs; medians`);
  console.log(
    "| size | path | ms | max ms | longest stretch without a turn, ms | × baseline |",
  );
  console.log("|---|---|---|---|---|---|");
  for (const row of rows) console.log(row);
} finally {
  await app.stop();
  sandbox.cleanup();
}
