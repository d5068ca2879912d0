// Cold start, idle memory and the round trip of a small command: the app against the bare
// WebKitGTK window (bench/bare), both started and driven the same way through WebKitWebDriver.
//
//   node bench/bridge/run.mjs            (BENCH_RUNS=5 BENCH_CALLS=2000 by default)
import {
  APP_BIN,
  closeSession,
  BARE_BIN,
  ensureBinaries,
  ensureDisplay,
  findWindowPid,
  harnessFor,
  mb,
  median,
  percentile,
  processStartEpochMs,
  sleep,
  treeMemory,
} from "./common.mjs";

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const CALLS = Number(process.env.BENCH_CALLS ?? 2000);
const WARMUP = 200;
const BATCH = 10;
const SETTLE_MS = 3000;

const targets = [
  { name: "app", binary: APP_BIN },
  { name: "bare", binary: BARE_BIN },
];
// An earlier build of the app in the same run (before and after a change), interleaved too.
if (process.env.BENCH_BASELINE_APP) targets.splice(1, 0, { name: "baseline", binary: process.env.BENCH_BASELINE_APP });

// Polls until the page has loaded and drawn into #root; returns the page's navigation timings.
async function waitForFirstPage(driver) {
  const until = Date.now() + 30000;
  while (Date.now() < until) {
    const state = await driver.executeScript(`
      const root = document.getElementById("root");
      if (document.readyState !== "complete" || !root || root.children.length === 0) return null;
      const nav = performance.getEntriesByType("navigation")[0];
      return { timeOrigin: performance.timeOrigin, dcl: nav.domContentLoadedEventStart, now: performance.now() };
    `);
    if (state) return state;
    await sleep(5);
  }
  throw new Error("the first page did not show");
}

function pidOrNull(harness) {
  try {
    return findWindowPid(harness.APP);
  } catch {
    return null;
  }
}

async function coldStart(harness) {
  const sandbox = harness.makeSandbox();
  const t0 = Date.now();
  const session = await harness.startApp(sandbox);
  try {
    const page = await waitForFirstPage(session.driver);
    const tReady = Date.now();
    const pid = findWindowPid(harness.APP);
    const spawnedAt = processStartEpochMs(pid);
    await sleep(SETTLE_MS);
    const memory = treeMemory(pid);
    // The engine's own first contentful paint: when the page first painted text or an image,
    // which a script polling the document cannot see (the first frame may hold no content).
    const paintMs = await session.driver.executeScript(`
      const paint = performance.getEntriesByName("first-contentful-paint")[0];
      return paint ? paint.startTime : null;
    `);
    return {
      sandbox,
      session,
      pid,
      // From the harness's first step (driver spawn) to a drawn page.
      totalMs: tReady - t0,
      // From the window process's own start to its page's scripts having run (DOMContentLoaded).
      spawnToScriptMs: page.timeOrigin + page.dcl - spawnedAt,
      // The navigation itself, as the page counts it.
      navToScriptMs: page.dcl,
      // From the window process's start, and from the navigation's, to the first contentful paint.
      spawnToPaintMs: paintMs === null ? NaN : page.timeOrigin + paintMs - spawnedAt,
      navToPaintMs: paintMs === null ? NaN : paintMs,
      memory,
    };
  } catch (error) {
    await closeSession(session, sandbox, pidOrNull(harness));
    throw error;
  }
}

// N sequential calls of the same message, timed in the page in batches: WebKit rounds
// performance.now() to whole milliseconds, so a single call cannot be timed by itself.
async function roundTrips(driver, calls) {
  await driver.manage().setTimeouts({ script: 600000 });
  return driver.executeAsyncScript(
    `const [calls, batch, warmup, done] = arguments;
     const post = () =>
       window.webkit.messageHandlers.tessaro.postMessage(JSON.stringify({ cmd: "registry_list", args: {} }));
     (async () => {
       for (let i = 0; i < warmup; i++) await post();
       const times = [];
       const start = performance.now();
       for (let i = 0; i < calls; i += batch) {
         const t = performance.now();
         for (let j = 0; j < batch; j++) await post();
         times.push((performance.now() - t) / batch);
       }
       done({ times, totalMs: performance.now() - start, sample: await post() });
     })().catch((e) => done({ error: String(e && e.message) }));`,
    calls,
    BATCH,
    WARMUP,
  );
}

async function main() {
  ensureBinaries();
  const stopDisplay = await ensureDisplay();
  const results = {};
  try {
    const harnesses = {};
    for (const t of targets) {
      harnesses[t.name] = await harnessFor(t.binary);
      results[t.name] = { cold: [], rt: [] };
    }
    // Interleaved, so a slow phase of the machine does not fall on one side only.
    for (let run = 0; run < RUNS; run++) {
      for (const t of targets) {
        const r = await coldStart(harnesses[t.name]);
        try {
          results[t.name].cold.push(r);
          console.log(
            `[cold] ${t.name} run ${run + 1}: total ${r.totalMs} ms, spawn->script ${r.spawnToScriptMs.toFixed(0)} ms, ` +
              `nav->script ${r.navToScriptMs.toFixed(0)} ms, spawn->paint ${r.spawnToPaintMs.toFixed(0)} ms, ` +
              `nav->paint ${r.navToPaintMs.toFixed(0)} ms, idle RSS ${mb(r.memory.rss)} MB (PSS ${mb(r.memory.pss)} MB)`,
          );
          // In every run, so both sides meet the same spread of machine load.
          const rt = await roundTrips(r.session.driver, CALLS);
          if (rt.error) throw new Error(`${t.name}: ${rt.error}`);
          results[t.name].rt.push(rt);
          if (run === 0) console.log(`[round trip] ${t.name}: answer ${JSON.stringify(rt.sample).slice(0, 60)}`);
        } finally {
          await closeSession(r.session, r.sandbox, r.pid);
        }
      }
    }
  } finally {
    stopDisplay();
  }

  const row = (name) => {
    const cold = results[name].cold;
    const times = results[name].rt.flatMap((r) => r.times);
    const totalMs = results[name].rt.reduce((a, r) => a + r.totalMs, 0);
    const last = cold[cold.length - 1].memory.rows.map((p) => `${p.comm} ${mb(p.rss)}`).join(", ");
    return {
      total: median(cold.map((c) => c.totalMs)),
      spawn: median(cold.map((c) => c.spawnToScriptMs)),
      nav: median(cold.map((c) => c.navToScriptMs)),
      spawnPaint: median(cold.map((c) => c.spawnToPaintMs)),
      navPaint: median(cold.map((c) => c.navToPaintMs)),
      rss: median(cold.map((c) => c.memory.rss)),
      pss: median(cold.map((c) => c.memory.pss)),
      windowRss: median(cold.map((c) => c.memory.rows[0].rss)),
      processes: last,
      rtMedian: median(times),
      rtP95: percentile(times, 95),
      rtMean: totalMs / (CALLS * results[name].rt.length),
    };
  };
  const bare = row("bare");
  const ratio = (a, b) => (a / b).toFixed(2);
  console.log(
    `\nmedians of ${RUNS} cold starts; ${CALLS} sequential round trips in each run after ${WARMUP} warm-up calls, ` +
      `timed in batches of ${BATCH} (median and p95 over the batches, per call)`,
  );
  for (const t of targets.filter((t) => t.name !== "bare")) table(t.name, row(t.name), bare, ratio);
}

function table(name, app, bare, ratio) {
  console.log(`\n${name} (${targets.find((t) => t.name === name).binary}):`);
  console.log("| measure | app | bare window | app / bare |");
  console.log("|---|---|---|---|");
  const line = (label, a, b, unit, digits = 0) =>
    console.log(`| ${label} | ${a.toFixed(digits)} ${unit} | ${b.toFixed(digits)} ${unit} | ${ratio(a, b)} |`);
  line("cold start, driver spawn -> first page drawn", app.total, bare.total, "ms");
  line("cold start, window process spawn -> page scripts ran", app.spawn, bare.spawn, "ms");
  line("of which navigation -> page scripts ran", app.nav, bare.nav, "ms");
  line("cold start, window process spawn -> first contentful paint", app.spawnPaint, bare.spawnPaint, "ms");
  line("of which navigation -> first contentful paint", app.navPaint, bare.navPaint, "ms");
  line("idle RSS, window + WebKit processes (MB)", app.rss / 2 ** 20, bare.rss / 2 ** 20, "MB", 1);
  line("idle PSS, window + WebKit processes (MB)", app.pss / 2 ** 20, bare.pss / 2 ** 20, "MB", 1);
  line("idle RSS, window process alone (MB)", app.windowRss / 2 ** 20, bare.windowRss / 2 ** 20, "MB", 1);
  line("round trip, median", app.rtMedian, bare.rtMedian, "ms", 3);
  line("round trip, p95", app.rtP95, bare.rtP95, "ms", 3);
  line("round trip, mean (total / calls)", app.rtMean, bare.rtMean, "ms", 3);
  console.log(`\nprocesses (RSS MB, last run): app: ${app.processes}; bare: ${bare.processes}`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
