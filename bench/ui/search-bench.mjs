// Search across every transcript of a generated 30-hour project (about 270,000 words) in the
// real app (test build, --automation), typed a keystroke at a time into the header's field,
// against JSON.stringify of the same transcripts in the same page and run.
//
//   cd ui && DISPLAY=:N TESSARO_APP=$PWD/../build/dev/tessaro node ../bench/ui/search-bench.mjs
//
// BENCH_HOURS=30, BENCH_RUNS=7, BENCH_GAP_MS=40 (time between keystrokes, a fast typist). Each
// keystroke cancels the search before it. Figures from the last keystroke: "first results" =
// until the list shows rows of the final text (or says nothing was found), "drawn" = until the
// second animation frame after that, so they have been painted; "all" = until the search of
// every transcript has finished. The first search of the run is cold: the transcripts' indexes
// are made on its way (focusing the field starts making them, typing begins at once).
import { spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import {
  makeSandbox,
  startApp,
  waitFor,
  writeGrantStore,
} from "../../ui/e2e/harness.mjs";

const HOURS = Number(process.env.BENCH_HOURS ?? 30);
const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const GAP_MS = Number(process.env.BENCH_GAP_MS ?? 40);
const UI = new URL("../../ui/", import.meta.url).pathname;

// The generated interviews speak a small vocabulary: a rare word, a phrase, two words in any
// order with accents typed plainly, and a word said nowhere (every line read to the end).
const QUERIES = [
  ["one word", "animals"],
  ["a phrase", '"the water he"'],
  ["two words, any order, accents", "ca verloren"],
  ["a word said nowhere", "bakery"],
];

const HELPERS = `
  window.__bench__ = {
    task: () => new Promise((r) => { const c = new MessageChannel(); c.port1.onmessage = () => r(); c.port2.postMessage(0); }),
    frames: () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))),
    sleep: (ms) => new Promise((r) => setTimeout(r, ms)),
    async until(test) { while (!test()) await this.task(); },
    field: () => document.querySelector("input[aria-label='Search transcripts']"),
    panel: () => document.querySelector("[aria-label='Search results']"),
    count() { return this.panel()?.querySelector("[role=status]")?.textContent ?? ""; },
    set(text) {
      const input = this.field();
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      setter.call(input, text);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    },
    async type(text, gap) {
      this.field().focus();
      this.set("");
      await this.frames();
      let last = 0;
      for (let i = 1; i <= text.length; i++) {
        this.set(text.slice(0, i));
        last = performance.now();
        if (i < text.length) await this.sleep(gap);
      }
      const panel = this.panel();
      const current = () =>
        !panel.hidden && !panel.classList.contains("search-stale") &&
        (panel.querySelector("[data-search-row]") !== null || this.count() === "No lines found");
      await this.until(current);
      const first = performance.now() - last;
      await this.frames();
      const drawn = performance.now() - last;
      await this.until(() => panel.getAttribute("aria-busy") !== "true");
      const all = performance.now() - last;
      return { first, drawn, all, count: this.count() };
    },
    stringify() {
      const transcripts = window.__tessaro_store__.getState().currentProject().transcripts;
      const t0 = performance.now();
      const text = JSON.stringify(transcripts);
      return { ms: performance.now() - t0, chars: text.length };
    },
  };`;

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const max = (values) => Math.max(...values);
const f = (ms) => `${ms.toFixed(1)} ms`;

const sandbox = makeSandbox();
const films = join(sandbox.home, "Documents", "Films");
mkdirSync(films, { recursive: true });
const file = join(films, `Synthetic-${HOURS}h.tessaro`);
const made = spawnSync(
  "npx",
  ["tsx", "../bench/ui/generate.ts", "--hours", String(HOURS), "--out", file],
  { cwd: UI, encoding: "utf8" },
);
if (made.status !== 0)
  throw new Error(`generating the project failed: ${made.stderr}`);
writeGrantStore(sandbox, { projects: [file], files: [file] });

const app = await startApp(sandbox);
const { driver } = app;
const LONG = { timeoutMs: 15 * 60 * 1000, intervalMs: 500 };
try {
  await driver.manage().setTimeouts({ script: 600000 });
  const rowCount = (selector) =>
    driver.executeScript(
      "return document.querySelectorAll(arguments[0]).length",
      selector,
    );
  await waitFor(async () => (await rowCount("li.project-row")) > 0, {
    ...LONG,
    what: "the project row",
  });
  await driver.executeScript(
    `document.querySelector("li.project-row").click()`,
  );
  await waitFor(
    () =>
      driver.executeScript(
        "return window.__tessaro_store__.getState().currentProject() !== undefined",
      ),
    { ...LONG, what: "the project to open" },
  );
  // The transcripts view: its cards are light, so the search's own cost is what is measured.
  await driver.executeScript(
    `window.__tessaro_store__.getState().setView("transcripts")`,
  );
  await waitFor(
    async () => (await rowCount("input[aria-label='Search transcripts']")) > 0,
    {
      ...LONG,
      what: "the search field",
    },
  );
  await driver.executeScript(HELPERS);
  const words = await driver.executeScript(
    `return window.__tessaro_store__.getState().currentProject().transcripts.reduce((n, t) => n + t.words.length, 0)`,
  );

  const type = (text) =>
    driver.executeAsyncScript(
      `__bench__.type(arguments[0], arguments[1]).then(arguments[2])`,
      text,
      GAP_MS,
    );
  const cold = await type(QUERIES[0][1]);
  const rows = [];
  for (const [name, text] of QUERIES) {
    const samples = [];
    for (let i = 0; i < RUNS; i++) samples.push(await type(text));
    rows.push({ name, text, samples });
  }
  const stringify = [];
  for (let i = 0; i < RUNS; i++)
    stringify.push(await driver.executeScript(`return __bench__.stringify()`));
  const json = median(stringify.map((s) => s.ms));

  console.log(
    `${HOURS} h project: ${words} words, ${RUNS} runs per query, ${GAP_MS} ms between keystrokes`,
  );
  console.log(
    "| search (typed) | found | first results, median (max) | drawn, median (max) | all transcripts, median | drawn / JSON.stringify |",
  );
  console.log("|---|---|---|---|---|---|");
  const line = (name, text, samples) => {
    const drawn = samples.map((s) => s.drawn);
    console.log(
      `| ${name} (${text}) | ${samples[0].count} | ${f(median(samples.map((s) => s.first)))} (${f(max(samples.map((s) => s.first)))}) | ` +
        `${f(median(drawn))} (${f(max(drawn))}) | ${f(median(samples.map((s) => s.all)))} | ${(median(drawn) / json).toFixed(2)}x |`,
    );
  };
  line("cold, indexes made on the way", QUERIES[0][1], [cold]);
  for (const row of rows) line(row.name, row.text, row.samples);
  console.log(
    `JSON.stringify of the transcripts (${(stringify[0].chars / 1e6).toFixed(1)} M chars): ${f(json)}`,
  );
} finally {
  await app.stop();
  sandbox.cleanup();
}
