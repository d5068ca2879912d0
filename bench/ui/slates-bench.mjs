// Time to draw and write one 4K title slate in the real app (test build, --automation), timed in
// the page around makeSlates for one name: canvas drawing, PNG encoding and the core's write.
//
//   cd ui && DISPLAY=:N TESSARO_APP=$PWD/../build/dev/tessaro node ../bench/ui/slates-bench.mjs
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import {
  makeSandbox,
  startApp,
  writeGrantStore,
} from "../../ui/e2e/harness.mjs";

const runs = Number(process.env.BENCH_RUNS ?? 10);
const sandbox = makeSandbox();
const folder = join(sandbox.home, "Documents", "Slates");
mkdirSync(folder, { recursive: true });
writeGrantStore(sandbox, { trees: [folder] });
const app = await startApp(sandbox);
try {
  for (const [width, height] of [
    [1920, 1080],
    [3840, 2160],
  ]) {
    const samples = [];
    for (let i = 0; i < runs; i++) {
      const ms = await app.driver.executeAsyncScript(
        `const [name, folder, resolution, done] = arguments;
         const start = performance.now();
         window.__tessaro_export__.makeSlates([name], folder, resolution).then(
           () => done(performance.now() - start), (e) => done(String(e)));`,
        `Theme number ${i} of the run`,
        folder,
        { width, height },
      );
      // A failed slate answers its error, which must not pass for a time.
      if (typeof ms !== "number") throw new Error(`slate ${width}x${height} failed: ${ms}`);
      samples.push(ms);
    }
    const sorted = [...samples].sort((a, b) => a - b);
    console.log(
      `${width}x${height}: median ${sorted[Math.floor(runs / 2)]} ms, max ${sorted[runs - 1]} ms over ${runs} slates`,
    );
  }
} finally {
  await app.stop();
  sandbox.cleanup();
}
