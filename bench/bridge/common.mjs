// What the bridge and file benchmarks share: a private X display, the two binaries (the app and
// the bare baseline window), the e2e harness bound to either, and memory read from /proc.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, readlinkSync, realpathSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const REPO = join(here, "..", "..");
export const BUILD = process.env.BENCH_BUILD ?? join(REPO, "build", "bench");
export const APP_BIN = process.env.TESSARO_APP ?? join(BUILD, "tessaro");
export const BARE_BIN = join(BUILD, "bench", "bare_window");

// Starts Xvfb on a display of our own unless one was given; returns a stop function.
export async function ensureDisplay() {
  if (process.env.BENCH_KEEP_DISPLAY === "1" && process.env.DISPLAY) return () => {};
  const display = process.env.BENCH_DISPLAY ?? ":91";
  const xvfb = spawn("Xvfb", [display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], {
    stdio: "ignore",
  });
  const socket = `/tmp/.X11-unix/X${display.slice(1)}`;
  for (let i = 0; i < 100 && !existsSync(socket); i++) await sleep(50);
  if (!existsSync(socket)) throw new Error(`Xvfb did not come up on ${display}`);
  process.env.DISPLAY = display;
  const stop = () => xvfb.kill();
  process.once("exit", stop);
  for (const signal of ["SIGINT", "SIGTERM"]) process.once(signal, () => process.exit(130));
  return stop;
}

// Builds what the benchmarks run with the `bench` preset (configured on first use; later runs
// only rebuild what changed). BENCH_BUILD or TESSARO_APP point elsewhere and skip the build.
export function ensureBinaries() {
  if (!process.env.BENCH_BUILD && !process.env.TESSARO_APP) {
    const run = (args) => {
      const r = spawnSync("cmake", args, { cwd: REPO, stdio: ["ignore", "ignore", "inherit"] });
      if (r.status !== 0) throw new Error(`cmake ${args.join(" ")} failed`);
    };
    if (!existsSync(join(BUILD, "CMakeCache.txt"))) run(["--preset", "bench"]);
    run(["--build", "--preset", "bench", "-j", process.env.JOBS ?? "2"]);
  }
  for (const bin of [APP_BIN, BARE_BIN]) {
    if (!existsSync(bin)) throw new Error(`no executable at ${bin}: see bench/README.md`);
  }
}

// The harness reads the binary from TESSARO_APP once, when it loads; a distinct module URL per
// binary gives each its own instance.
export async function harnessFor(binary) {
  process.env.TESSARO_APP = binary;
  const url = new URL(`../../ui/e2e/harness.mjs?binary=${encodeURIComponent(binary)}`, import.meta.url);
  return import(url.href);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function statOf(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, "utf8");
    const close = text.lastIndexOf(")");
    const fields = text.slice(close + 2).split(" ");
    return { comm: text.slice(text.indexOf("(") + 1, close), ppid: Number(fields[1]), starttime: Number(fields[19]) };
  } catch {
    return null;
  }
}

function allProcesses() {
  const out = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const s = statOf(name);
    if (s) out.push({ pid: Number(name), ...s });
  }
  return out;
}

// The window process of the session this node process started: the process running `binary`
// among our descendants. The driver runs under dbus-run-session, so it is a grandchild or
// deeper, not the driver's direct child of ours.
export function findWindowPid(binary) {
  const exe = realpathSync(binary);
  const procs = allProcesses();
  const byPid = new Map(procs.map((p) => [p.pid, p]));
  const ours = (p) => {
    for (let q = p, hops = 0; q && hops < 64; q = byPid.get(q.ppid), hops++) {
      if (q.ppid === process.pid) return true;
    }
    return false;
  };
  for (const p of procs) {
    try {
      if (readlinkSync(`/proc/${p.pid}/exe`) === exe && ours(p)) return p.pid;
    } catch {
      // Ended meanwhile, or not ours to read.
    }
  }
  throw new Error(`window process of ${binary} not found among this benchmark's processes`);
}

export function descendants(pid) {
  const procs = allProcesses();
  const out = [];
  const queue = [pid];
  while (queue.length) {
    const parent = queue.shift();
    for (const p of procs) {
      if (p.ppid === parent) {
        out.push(p);
        queue.push(p.pid);
      }
    }
  }
  return out;
}

function kbField(text, name) {
  const m = text.match(new RegExp(`^${name}:\\s+(\\d+) kB`, "m"));
  return m ? Number(m[1]) * 1024 : 0;
}

// Resident, peak resident and proportional set size in bytes (0 for a process that is gone).
export function memoryOf(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    let pss = 0;
    try {
      pss = kbField(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"), "Pss");
    } catch {}
    return { rss: kbField(status, "VmRSS"), hwm: kbField(status, "VmHWM"), pss };
  } catch {
    return { rss: 0, hwm: 0, pss: 0 };
  }
}

// The window process and every process it started (web, network processes; bwrap wrappers).
export function treeMemory(pid) {
  const rows = [{ pid, comm: statOf(pid)?.comm ?? "?" }, ...descendants(pid)].map((p) => ({
    pid: p.pid,
    comm: p.comm,
    ...memoryOf(p.pid),
  }));
  return {
    rows,
    rss: rows.reduce((a, r) => a + r.rss, 0),
    pss: rows.reduce((a, r) => a + r.pss, 0),
  };
}

// Sets the peak resident size of a process back to its current size, so the next VmHWM reading
// is the peak of what happens from now on.
export function resetPeak(pid) {
  try {
    writeFileSync(`/proc/${pid}/clear_refs`, "5");
    return true;
  } catch {
    return false;
  }
}

export const MB = 1024 * 1024;
export const mb = (bytes) => (bytes / MB).toFixed(1);

export function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

export function percentile(values, p) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.ceil((p / 100) * s.length) - 1)];
}

// When a process started, in epoch milliseconds (to the 10 ms of the kernel's clock ticks).
export function processStartEpochMs(pid) {
  const uptimeS = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  const bootEpochMs = Date.now() - uptimeS * 1000;
  const ticks = statOf(pid)?.starttime;
  if (ticks === undefined) throw new Error(`no process ${pid}`);
  return bootEpochMs + (ticks * 1000) / 100;
}

// User + system CPU time a process has used so far, in milliseconds. On a shared, loaded machine
// this says more about the work done than the wall time does.
export function cpuMs(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
    return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100;
  } catch {
    return 0;
  }
}

// Ends a session and removes its sandbox once the window and every WebKit process it started
// are gone (they write their caches into the sandbox on the way out).
export async function closeSession(session, sandbox, windowPid) {
  const pids = windowPid ? [windowPid, ...descendants(windowPid).map((p) => p.pid)] : [];
  await session.stop();
  const until = Date.now() + 15000;
  while (Date.now() < until && pids.some((pid) => existsSync(`/proc/${pid}`))) await sleep(50);
  for (let attempt = 0; ; attempt++) {
    try {
      sandbox.cleanup();
      return;
    } catch (error) {
      if (attempt >= 20) throw error;
      await sleep(100);
    }
  }
}
