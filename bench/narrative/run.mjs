// Reordering a large rough cut in the real application: a narrative of 300 clips in 20 sections
// over a 30-hour project. Measured in the page: from Alt+Down to the moved row in the document
// and to the next frame drawn, and from the reorder to its save written (with the number of
// writes it cost), against a re-render of the unchanged list in the same run.
//
//   scripts/tessaro bench narrative     (BENCH_HOURS=30 BENCH_MOVES=20 by default)
//
// The project comes from bench/ui/generate.ts; the narrative is made here of its segments.
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { APP_BIN, REPO, ensureDisplay, harnessFor, mb, median, percentile } from "../bridge/common.mjs";

const HOURS = Number(process.env.BENCH_HOURS ?? 30);
const MOVES = Number(process.env.BENCH_MOVES ?? 20);
const SECTIONS = 20;
const CLIPS_PER_SECTION = 15;

function generate(hours, out) {
  const made = spawnSync("npx", ["tsx", "../bench/ui/generate.ts", "--hours", String(hours), "--out", out], {
    cwd: join(REPO, "ui"),
    encoding: "utf8",
  });
  if (made.status !== 0) throw new Error(`generate failed: ${made.stderr}`);
}

/** 300 clips in 20 sections, taken from segments spread over every transcript. */
function addNarrative(path) {
  const project = JSON.parse(readFileSync(path, "utf8"));
  const segments = project.transcripts.flatMap((t) =>
    t.segments.map((s) => ({ t, s })),
  );
  // A project with fewer segments than clips (a small BENCH_HOURS) gives some segments twice.
  const step = Math.max(1, Math.floor(segments.length / (SECTIONS * CLIPS_PER_SECTION)));
  const sections = [];
  for (let i = 0; i < SECTIONS; i++) {
    const clips = [];
    for (let j = 0; j < CLIPS_PER_SECTION; j++) {
      const { t, s } = segments[((i * CLIPS_PER_SECTION + j) * step) % segments.length];
      const speaker = t.speakers.find((p) => p.id === s.speakerId);
      clips.push({
        id: `clip-${i}-${j}`,
        transcriptId: t.id,
        sourceFileName: t.sourceFileName,
        speakerName: speaker.name,
        quoteText: s.text.split(" ").slice(0, 30).join(" "),
        startTime: s.startTime,
        endTime: s.endTime,
        rationale: "Carries the turn of the story.",
        durationSeconds: s.endTime - s.startTime,
        highlighted: j === 0,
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
  project.projectMode = "ai-cut";
  project.narratives = [
    {
      id: "narrative-1",
      createdAt: "2026-12-01T09:00:00.000Z",
      sections,
      totalDurationSeconds: sections.reduce((sum, s) => sum + s.durationSeconds, 0),
      editorialSummary: "A benchmark cut.",
      themes: [{ name: "Home" }],
      modelChoice: "sonnet",
    },
  ];
  project.currentNarrativeIndex = 0;
  writeFileSync(path, JSON.stringify(project, null, 2));
}

const PAGE = {
  open: `const done = arguments[0];
    const poll = () => {
      const row = document.querySelector("li.project-row");
      if (!row) return setTimeout(poll, 20);
      row.click();
      const shown = () => document.querySelectorAll(".clip-row").length >= 300 ? done(true) : setTimeout(shown, 20);
      shown();
    };
    poll();`,
  // Counts the project writes from here on, over either path to the core.
  countWrites: `if (window.__writes === undefined) {
      window.__writes = 0;
      const fetch0 = window.fetch.bind(window);
      window.fetch = (url, init) => {
        if (String(url).includes("/__call/write_text_file")) window.__writes++;
        return fetch0(url, init);
      };
    }`,
  // One change and its way to the screen: a microtask queued after it runs once React's render
  // (queued as a microtask by the store update) has committed; then the next frame and a
  // macrotask after it (drawn). Answers the milliseconds of each and, for a reorder, the time
  // until its save was written and the writes it cost.
  measure: `const [kind, done] = arguments;
    const store = window.__tessaro_store__;
    const titles = () => [...document.querySelectorAll(".section-title")].slice(0, 2).map((e) => e.textContent).join();
    const channel = new MessageChannel();
    const macrotask = () => new Promise((r) => { channel.port1.onmessage = () => r(); channel.port2.postMessage(0); });
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    const settle = async () => { while (store.getState().isDirty) await new Promise((r) => setTimeout(r, 20)); };
    (async () => {
      await settle();
      await frame(); await macrotask();
      const before = titles();
      const writes = window.__writes;
      const t0 = performance.now();
      if (kind === "rerender") {
        const s = store.getState();
        store.setState({ projects: s.projects.map((p) => p.id === s.currentProjectId ? { ...p } : p) });
      } else {
        document.dispatchEvent(new KeyboardEvent("keydown", { key: kind === "down" ? "ArrowDown" : "ArrowUp", altKey: true, bubbles: true, cancelable: true }));
      }
      await new Promise((r) => queueMicrotask(r));
      const rendered = performance.now() - t0;
      await frame(); await macrotask();
      const drawn = performance.now() - t0;
      const moved = titles() !== before;
      let saved = null;
      if (kind !== "rerender") { await settle(); saved = performance.now() - t0; }
      // Any second write of the same change would come right after the first.
      await new Promise((r) => setTimeout(r, 500));
      done({ rendered, drawn, moved, saved, writes: window.__writes - writes });
    })();`,
};

// The app of the `bench` preset (configured on first use), unless TESSARO_APP names another.
function ensureApp() {
  if (!process.env.TESSARO_APP && !process.env.BENCH_BUILD) {
    const run = (args) => {
      const r = spawnSync("cmake", args, { cwd: REPO, stdio: ["ignore", "ignore", "inherit"] });
      if (r.status !== 0) throw new Error(`cmake ${args.join(" ")} failed`);
    };
    if (!existsSync(join(REPO, "build", "bench", "CMakeCache.txt"))) run(["--preset", "bench"]);
    run(["--build", "--preset", "bench", "--target", "tessaro", "-j", process.env.JOBS ?? "2"]);
  }
  if (!existsSync(APP_BIN)) throw new Error(`no executable at ${APP_BIN}: see bench/README.md`);
}

async function main() {
  ensureApp();
  const scratch = join(process.env.BENCH_SCRATCH ?? "/tmp", `tessaro-bench-narrative-${process.pid}`);
  mkdirSync(scratch, { recursive: true });
  const stopDisplay = await ensureDisplay();
  try {
    const harness = await harnessFor(APP_BIN);
    const source = join(scratch, `${HOURS}h.tessaro`);
    generate(HOURS, source);
    addNarrative(source);
    const sandbox = harness.makeSandbox();
    const films = join(sandbox.home, "Documents", "Films");
    mkdirSync(films, { recursive: true });
    const path = join(films, "cut.tessaro");
    writeFileSync(path, readFileSync(source));
    harness.writeGrantStore(sandbox, { projects: [path], files: [path] });
    const session = await harness.startApp(sandbox);
    const { driver } = session;
    try {
      await driver.manage().setTimeouts({ script: 900000 });
      const until = Date.now() + 600000;
      while (!(await driver.executeScript("return !!window.__tessaro_store__"))) {
        if (Date.now() > until) throw new Error("no store");
        await new Promise((r) => setTimeout(r, 50));
      }
      await driver.executeAsyncScript(PAGE.open);
      await driver.executeScript(PAGE.countWrites);
      // The focus on the first section; the measured moves take it down and back up.
      await driver.executeScript(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true, cancelable: true }))`);
      const rerender = [];
      const moves = [];
      const version = () => { const s = statSync(path); return `${s.ino}:${s.mtimeMs}:${s.size}`; };
      const inodes = new Set([version()]);
      for (let i = 0; i < MOVES; i++) {
        rerender.push(await driver.executeAsyncScript(PAGE.measure, "rerender"));
        const move = await driver.executeAsyncScript(PAGE.measure, i % 2 === 0 ? "down" : "up");
        move.fileVersions = (() => {
          const before = inodes.size;
          inodes.add(version());
          return inodes.size - before;
        })();
        moves.push(move);
        console.log(`[narrative] move ${i + 1}: ${JSON.stringify(move)}`);
      }
      const f = (ms) => `${ms.toFixed(1)} ms`;
      const row = (label, runs, key) => {
        const values = runs.map((r) => r[key]);
        return `| ${label} | ${f(median(values))} | ${f(percentile(values, 95))} | ${f(Math.max(...values))} |`;
      };
      console.log(`\n${HOURS} h project (${mb(statSync(path).size)} MB), 300 clips in 20 sections, ${MOVES} moves\n`);
      console.log("| measure | median | p95 | max |");
      console.log("|---|---|---|---|");
      console.log(row("re-render of the unchanged list: rendered", rerender, "rendered"));
      console.log(row("re-render of the unchanged list: next frame drawn", rerender, "drawn"));
      console.log(row("Alt+Down/Up: moved row in the document", moves, "rendered"));
      console.log(row("Alt+Down/Up: next frame drawn", moves, "drawn"));
      console.log(row("reorder to its save written", moves, "saved"));
      console.log(`\nmoves that changed the order: ${moves.filter((m) => m.moved).length} of ${MOVES}`);
      console.log(`writes per reorder (page): ${[...new Set(moves.map((m) => m.writes))].join(", ")}`);
      console.log(`new file versions per reorder (disk): ${[...new Set(moves.map((m) => m.fileVersions))].join(", ")}`);
    } finally {
      await session.stop();
      sandbox.cleanup();
    }
  } finally {
    stopDisplay();
    rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
