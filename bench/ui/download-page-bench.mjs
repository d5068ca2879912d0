// "Download Everything" in the real app (test build, --automation) on a generated project with
// a 300-clip rough cut, selects and themes (bench/ui/download-project.ts), opened from its file.
// Timed in the page: from the button's click to its "Done — N files exported", and the longest
// stretch the page went without a turn of its event loop meanwhile (a message task that posts
// itself again each time it runs: the largest gap between two of them). Baseline in the same
// run: JSON.stringify of the same project in the page.
//
//   cd ui && DISPLAY=:N TESSARO_APP=$PWD/../build/bench/tessaro node ../bench/ui/download-page-bench.mjs
//   (BENCH_HOURS=30 BENCH_RUNS=3 by default)
import { spawnSync } from "node:child_process";
import { mkdirSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import {
  makeSandbox,
  startApp,
  writeGrantStore,
} from "../../ui/e2e/harness.mjs";
import { WATCH_TURNS } from "../pageTurns.mjs";

const hours = Number(process.env.BENCH_HOURS ?? 30);
const runs = Number(process.env.BENCH_RUNS ?? 3);
const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const sandbox = makeSandbox();
const films = join(sandbox.home, "Documents", "Films");
const exports = join(sandbox.home, "Documents", "Exports");
mkdirSync(films, { recursive: true });
mkdirSync(exports, { recursive: true });
const path = join(films, "cut.tessaro");
const made = spawnSync(
  "npx",
  [
    "tsx",
    "../bench/ui/download-project.ts",
    ...["--hours", String(hours), "--out", path, "--export-folder", exports],
  ],
  { encoding: "utf8" },
);
if (made.status !== 0)
  throw new Error(`download-project failed: ${made.stderr}`);
writeGrantStore(sandbox, { projects: [path], files: [path], trees: [exports] });

const PAGE = {
  // Opens the one project of the home list and waits for its export view.
  open: `const done = arguments[0];
    const until = (test, then) => (test() ? then() : setTimeout(() => until(test, then), 50));
    const button = (name) =>
      [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === name);
    until(() => document.querySelector("li.project-row"), () => {
      document.querySelector("li.project-row").click();
      const nav = () => document.querySelector("nav[aria-label='Workflow steps']");
      until(() => nav() && [...nav().querySelectorAll("button")].some((b) => b.textContent.trim() === "Export"), () => {
        [...nav().querySelectorAll("button")].find((b) => b.textContent.trim() === "Export").click();
        until(() => button("Download Everything"), () => done(true));
      });
    });`,
  download: `${WATCH_TURNS}
    const done = arguments[0];
    const turns = watchTurns();
    turns.start();
    const button = [...document.querySelectorAll("button")].find(
      (b) => b.textContent.trim() === "Download Everything");
    const start = performance.now();
    button.click();
    const poll = () => {
      const text = document.body.innerText;
      const found = /Done — [^\\n]*|Error: [^\\n]*/.exec(text);
      if (!found) return setTimeout(poll, 20);
      const ms = performance.now() - start;
      done({ ms, longest: turns.end(), outcome: found[0] });
    };
    setTimeout(poll, 20);`,
  stringify: `const state = window.__tessaro_store__.getState();
    const project = state.projects.find((p) => p.id === state.currentProjectId);
    const start = performance.now();
    JSON.stringify(project);
    return performance.now() - start;`,
};

const app = await startApp(sandbox);
try {
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 900000 });
  await driver.executeAsyncScript(PAGE.open);
  const downloads = [];
  const stringify = [];
  for (let i = 0; i < runs; i++) {
    stringify.push(await driver.executeScript(PAGE.stringify));
    const run = await driver.executeAsyncScript(PAGE.download);
    if (!run.outcome.startsWith("Done — ") || run.outcome.includes("failed")) {
      throw new Error(`Download Everything ended with "${run.outcome}"`);
    }
    downloads.push(run);
    // The view shows its outcome until the next run; let the page settle between runs.
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  const files = readdirSync(exports).filter((name) =>
    statSync(join(exports, name)).isFile(),
  );
  const bytes = files.reduce(
    (sum, name) => sum + statSync(join(exports, name)).size,
    0,
  );
  const base = median(stringify);
  const total = median(downloads.map((d) => d.ms));
  console.log(
    `\n${hours} h project (${(statSync(path).size / 1048576).toFixed(1)} MB): ${downloads.at(-1).outcome}, ` +
      `${(bytes / 1048576).toFixed(1)} MB in the export folder; medians of ${runs} runs`,
  );
  console.log("| measure | ms | × JSON.stringify |");
  console.log("|---|---|---|");
  console.log(
    `| JSON.stringify of the project in the page | ${base.toFixed(1)} | 1.00 |`,
  );
  console.log(
    `| Download Everything, click to done | ${total.toFixed(1)} | ${(total / base).toFixed(2)} |`,
  );
  const longest = median(downloads.map((d) => d.longest));
  console.log(
    `| longest stretch without a turn of the page | ${longest.toFixed(1)} | ${(longest / base).toFixed(2)} |`,
  );
} finally {
  await app.stop();
  sandbox.cleanup();
}
