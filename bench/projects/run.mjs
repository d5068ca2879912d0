// Large projects in the real application: the home list, opening, and the auto-save after one
// change, with the longest stall of the page's event thread, against cp + sync of the same file;
// then the home list and opening again at the next start of the app on the same home folder.
//
//   scripts/tessaro bench projects        (BENCH_HOURS=5,30 BENCH_LIST=5 by default)
//
// Projects are made by bench/ui/generate.ts (N hours of two-speaker interviews with word timings).
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, readlinkSync, realpathSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { APP_BIN, REPO, ensureBinaries, ensureDisplay, harnessFor, mb, median } from "../bridge/common.mjs";
import { WATCH_TURNS } from "../pageTurns.mjs";

const HOURS = (process.env.BENCH_HOURS ?? "5,30").split(",").map(Number);
const LIST = Number(process.env.BENCH_LIST ?? 5);
const SAVES = Number(process.env.BENCH_SAVES ?? 3);
// With BENCH_SETTLE=1 the first change waits until the opened view has finished its own work
// (no turn of the page's event loop longer than 50 ms for a whole second), as when an editor
// looks at a project before changing it; without, it comes right after opening.
const SETTLE = process.env.BENCH_SETTLE === "1";

function generate(hours, out) {
  const made = spawnSync("npx", ["tsx", "../bench/ui/generate.ts", "--hours", String(hours), "--out", out], {
    cwd: join(REPO, "ui"),
    encoding: "utf8",
  });
  if (made.status !== 0) throw new Error(`generate failed: ${made.stderr}`);
}

// A copy of a project file under another id and name (the id is the file's first member).
// A project file placed at `target` names itself there, as a file the app saved would.
function placeAt(source, target) {
  const text = readFileSync(source, "utf8").replace(
    /"filePath": "[^"]*"/,
    () => `"filePath": ${JSON.stringify(target)}`,
  );
  writeFileSync(target, text);
}

function copyAs(source, target, n) {
  placeAt(source, target);
  const text = readFileSync(target, "utf8");
  const id = /"id": "([^"]+)"/.exec(text)[1];
  const renamed = text.replace(`"id": "${id}"`, `"id": "${id.slice(0, -4)}${String(n).padStart(4, "0")}"`)
    .replace(/"name": "([^"]+)"/, (_, name) => `"name": "${name} #${n}"`);
  writeFileSync(target, renamed);
}

// The peak resident memory (VmHWM) of the application's window process and its web processes
// (the processes descending from this one that run the app's binary, and theirs), summed: an
// upper bound of their peak together. Null where /proc cannot tell.
function peakMemoryBytes(appBin, harness) {
  const exe = realpathSync(appBin);
  const parents = harness.processParents();
  const descends = (pid, from) => harness.descendsFrom(parents, pid, from);
  const apps = [...parents.keys()].filter((pid) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`) === exe && descends(pid, process.pid);
    } catch {
      return false;
    }
  });
  if (apps.length === 0) return null;
  let total = 0;
  for (const pid of parents.keys()) {
    if (!apps.includes(pid) && !apps.some((app) => descends(pid, app))) continue;
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      const hwm = /VmHWM:\s+(\d+) kB/.exec(status);
      if (!hwm) continue;
      total += Number(hwm[1]) * 1024;
      console.log(`[projects] peak of ${/Name:\s+(\S+)/.exec(status)?.[1]} (${pid}): ${mb(Number(hwm[1]) * 1024)} MB`);
    } catch {
      // Ended meanwhile.
    }
  }
  return total;
}

function cpSync(source, scratch) {
  const times = [];
  for (let i = 0; i < 3; i++) {
    const dst = join(scratch, `cp-${i}`);
    const t0 = process.hrtime.bigint();
    const r = spawnSync("sh", ["-c", `cp "$0" "$1" && sync "$1"`, source, dst]);
    if (r.status !== 0) throw new Error("cp failed");
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
    rmSync(dst);
  }
  return median(times);
}

const PAGE = {
  // Waits until the home list has `rows` rows, as the app shows it at its start; answers the
  // milliseconds from the page's navigation start to then, the longest gap between turns of the
  // page's event loop from this script's start to then, and when the page's scripts had run
  // (DOMContentLoaded, from the same start): the list's own share is the difference.
  firstRows: `${WATCH_TURNS}
    const [rows, done] = arguments;
    const turns = watchTurns();
    turns.start();
    const poll = () => {
      if (document.querySelectorAll("li.project-row").length >= rows) {
        const stall = turns.stop();
        const [nav] = performance.getEntriesByType("navigation");
        done({ ms: performance.now(), stall, scripts: nav ? nav.domContentLoadedEventEnd : null });
      } else setTimeout(poll, 2);
    };
    poll();`,
  // Shows a view and waits until the home list has `rows` rows; answers the milliseconds and
  // the longest gap between turns of the page's event loop meanwhile.
  showHome: `${WATCH_TURNS}
    const [rows, done] = arguments;
    const s = window.__tessaro_store__.getState();
    s.setView("settings");
    setTimeout(() => {
      const turns = watchTurns();
      const t0 = performance.now();
      window.__tessaro_store__.getState().setView("home");
      turns.start();
      const poll = () => {
        if (document.querySelectorAll("li.project-row").length >= rows) {
          const stall = turns.stop();
          done({ ms: performance.now() - t0, stall });
        } else setTimeout(poll, 2);
      };
      poll();
    }, 50);`,
  // Opens the row at `index` by clicking it; answers the milliseconds until the view changed,
  // the longest gap between turns of the page's event loop from the click until the opened
  // view's second frame, and the page's own measures of the read and the parse.
  open: `${WATCH_TURNS}
    const [index, done] = arguments;
    const row = document.querySelectorAll("li.project-row")[index];
    performance.clearMeasures();
    const turns = watchTurns();
    const t0 = performance.now();
    row.click();
    turns.start();
    const poll = () => {
      if (window.__tessaro_store__.getState().currentView !== "home") {
        const ms = performance.now() - t0;
        requestAnimationFrame(() => requestAnimationFrame(() => {
          const stall = turns.end();
          const measures = Object.fromEntries(
            performance.getEntriesByType("measure").map((m) => [m.name, m.duration]));
          done({ ms, stall, measures });
        }));
      } else setTimeout(poll, 2);
    };
    poll();`,
  // Waits until no turn of the event loop took over 50 ms for a second (at most a minute);
  // answers the milliseconds waited.
  settle: `const done = arguments[0];
    const t0 = performance.now();
    let last = t0, quietSince = t0;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const now = performance.now();
      if (now - last > 50) quietSince = now;
      last = now;
      if (now - quietSince >= 1000 || now - t0 > 60000) done(now - t0);
      else setTimeout(() => channel.port2.postMessage(0), 5);
    };
    channel.port2.postMessage(0);`,
  // Stars one soundbite; answers the time until the save finished (the flag cleared), the
  // change's own task (the store and React's render of it, up to the page's next turn), and the
  // longest gap between turns of the page's event loop after that, while the save runs.
  saveAfterToggle: `const [n, done] = arguments;
    const store = window.__tessaro_store__;
    const s = store.getState();
    const t = s.currentProject().transcripts[n % s.currentProject().transcripts.length];
    let last = 0, worst = 0, change = null, on = true;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const now = performance.now();
      if (change === null) change = now - t0;
      else worst = Math.max(worst, now - last);
      last = now;
      if (on) channel.port2.postMessage(0);
    };
    const t0 = performance.now();
    s.toggleSoundbiteSelection(t.id, t.soundbiteVersions[0].soundbites[n % 20].id, "segment");
    channel.port2.postMessage(0);
    const poll = () => {
      if (!store.getState().isDirty) {
        on = false;
        done({ ms: performance.now() - t0, change, stall: worst });
      } else setTimeout(poll, 2);
    };
    setTimeout(poll, 0);`,
};

async function waitForStore(driver) {
  await driver.manage().setTimeouts({ script: 600000 });
  const until = Date.now() + 600000;
  while (!(await driver.executeScript("return !!window.__tessaro_store__"))) {
    if (Date.now() > until) throw new Error("no store");
    await new Promise((r) => setTimeout(r, 50));
  }
}

// One window on a fresh home folder (nothing kept of the files yet): the list's first showing
// and a second one. Then a second start on the same folder with the files unchanged, as an
// editor's next day: the list's first showing, opening the first project from it (the cold
// start to a project's view is the two together), and the saves.
async function run(harness, files, scratch, label) {
  const sandbox = harness.makeSandbox();
  const films = join(sandbox.home, "Documents", "Films");
  mkdirSync(films, { recursive: true });
  const paths = files.map((f, i) => {
    const p = join(films, `p${i}.tessaro`);
    placeAt(f, p);
    return p;
  });
  harness.writeGrantStore(sandbox, { projects: paths, files: paths });
  const out = {};
  try {
    let session = await harness.startApp(sandbox);
    try {
      const { driver } = session;
      await waitForStore(driver);
      const first = await driver.executeAsyncScript(PAGE.firstRows, paths.length);
      out.firstHome = first.ms;
      out.firstHomeStall = first.stall;
      out.scriptsRan = first.scripts;
      const again = await driver.executeAsyncScript(PAGE.showHome, paths.length);
      out.againHome = again.ms;
      out.againHomeStall = again.stall;
    } finally {
      await session.stop();
    }
    // The files unchanged since the first start: this start opens the first one from the list.
    session = await harness.startApp(sandbox);
    try {
      const { driver } = session;
      await waitForStore(driver);
      const next = await driver.executeAsyncScript(PAGE.firstRows, paths.length);
      out.nextStartHome = next.ms;
      out.nextStartHomeStall = next.stall;
      const opened = await driver.executeAsyncScript(PAGE.open, 0);
      out.open = opened.ms;
      out.openStall = opened.stall;
      out.openMeasures = opened.measures;
      if (SETTLE) out.settled = await driver.executeAsyncScript(PAGE.settle);
      out.saves = [];
      for (let i = 0; i < SAVES; i++) out.saves.push(await driver.executeAsyncScript(PAGE.saveAfterToggle, i));
      out.peak = peakMemoryBytes(harness.APP ?? APP_BIN, harness);
    } finally {
      await session.stop();
    }
    console.log(`[projects] ${label}: ${JSON.stringify(out)}`);
    return out;
  } finally {
    sandbox.cleanup();
  }
}

async function main() {
  ensureBinaries();
  const scratch = join(process.env.BENCH_SCRATCH ?? "/tmp", `tessaro-bench-projects-${process.pid}`);
  mkdirSync(scratch, { recursive: true });
  const stopDisplay = await ensureDisplay();
  const baselineApp = process.env.BENCH_BASELINE_APP;
  const rows = [];
  try {
    const harnesses = [["app", await harnessFor(APP_BIN)]];
    if (baselineApp) harnesses.push(["baseline", await harnessFor(baselineApp)]);
    for (const hours of HOURS) {
      const file = join(scratch, `${hours}h.tessaro`);
      generate(hours, file);
      const bytes = statSync(file).size;
      const cp = cpSync(file, scratch);
      for (const [name, harness] of harnesses) {
        const one = await run(harness, [file], scratch, `${name} ${hours} h`);
        rows.push({ name, hours, bytes, cp, ...one });
      }
      if (hours === Math.max(...HOURS) && LIST > 1) {
        const copies = Array.from({ length: LIST }, (_, i) => {
          const p = join(scratch, `list-${i}.tessaro`);
          copyAs(file, p, i);
          return p;
        });
        for (const [name, harness] of harnesses) {
          const many = await run(harness, copies, scratch, `${name} ${LIST} x ${hours} h`);
          rows.push({ name, hours: `${LIST} x ${hours}`, bytes: bytes * LIST, cp: null, ...many });
        }
      }
    }
  } finally {
    stopDisplay();
    rmSync(scratch, { recursive: true, force: true });
  }
  const f = (ms) => (ms === null || ms === undefined ? "" : `${ms.toFixed(0)} ms`);
  // Each save in order: the first after opening writes the whole file; later ones may send only
  // what changed.
  const each = (saves, key) => saves.map((s) => s[key].toFixed(0)).join(", ") + " ms";
  console.log("\n| binary | project | file | home, first showing (from the page's start) | home, shown again | next start: home, first showing | next start: open from home | longest event-thread stall while opening (to the view's second frame) | save after one change (each) | the change's own task (each) | longest event-thread stall during the save (each) | peak memory, window + web processes (next start) | cp + sync | longest event-thread stall: home first showing, shown again, next start's first showing | the page's scripts ran (DOMContentLoaded, first start) |");
  console.log("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|");
  for (const r of rows) {
    console.log(`| ${r.name} | ${r.hours} h | ${mb(r.bytes)} MB | ${f(r.firstHome)} | ${f(r.againHome)} | ${f(r.nextStartHome)} | ${f(r.open)} | ${f(r.openStall)} | ${each(r.saves, "ms")} | ${each(r.saves, "change")} | ${each(r.saves, "stall")} | ${r.peak === null ? "" : `${mb(r.peak)} MB`} | ${f(r.cp)} | ${f(r.firstHomeStall)}, ${f(r.againHomeStall)}, ${f(r.nextStartHomeStall)} | ${f(r.scriptsRan)} |`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
