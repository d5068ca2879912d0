// A 100 MB text file through the real bridge (page -> core -> disk and back) against the same
// string through the bare window's channel and against cp, with the peak memory of each
// window process while it happens.
//
//   node bench/files/run.mjs             (BENCH_MB=100 BENCH_REPS=3 by default)
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  APP_BIN,
  BARE_BIN,
  MB,
  ensureBinaries,
  ensureDisplay,
  findWindowPid,
  harnessFor,
  mb,
  closeSession,
  cpuMs,
  median,
  memoryOf,
  resetPeak,
  descendants,
  sleep,
} from "../bridge/common.mjs";
import { WATCH_TURNS } from "../pageTurns.mjs";

const SIZE_MB = Number(process.env.BENCH_MB ?? 100);
const REPS = Number(process.env.BENCH_REPS ?? 3);
// BENCH_STEPS=write,read,... runs only those (the names of STEPS below).
const SELECTED = (
  process.env.BENCH_STEPS ?? "write,read,scheme_write,scheme_read,scheme_read_deflate,echo,sink,drop,source,source_string"
).split(",");

// A kilobyte of transcript-like text (quotes and line breaks, which JSON has to escape),
// repeated; ASCII, so the page holds it as an 8-bit string.
function makeBlock() {
  const words = "so we went back to the farm and my father said \"never again\" and that was that".split(" ");
  let block = "";
  let i = 0;
  while (block.length < 1024) {
    const line = `[${String(i).padStart(4, "0")}] ` + words.slice(i % 7).join(" ") + "\n";
    block += line;
    i++;
  }
  return block.slice(0, 1023) + "\n";
}

function webProcessPid(windowPid) {
  return descendants(windowPid).find((p) => p.comm.startsWith("WebKitWebProces"))?.pid;
}

// Runs one page step while watching the peak resident size of the window and web processes.
async function measured(pids, step) {
  const each = (f) => Object.fromEntries(Object.entries(pids).map(([k, pid]) => [k, f(pid)]));
  const before = each(memoryOf);
  for (const pid of Object.values(pids)) resetPeak(pid);
  // The window's main thread is where GTK draws and answers the page: work there stalls the UI.
  const mainThread = (pid) => cpuMs(`${pid}/task/${pid}`);
  const cpuBefore = { ...each(cpuMs), main: mainThread(pids.core) };
  const result = await step();
  const cpuAfter = { ...each(cpuMs), main: mainThread(pids.core) };
  const after = each(memoryOf);
  if (result && result.error) throw new Error(result.error);
  const cpu = Object.fromEntries(Object.keys(cpuAfter).map((k) => [k, cpuAfter[k] - cpuBefore[k]]));
  return { ...result, before, after, cpu };
}

async function pageScript(driver, body, ...args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const args = Array.from(arguments).slice(0, -1);
     (async () => { ${body} })().then(done, (e) => done({ error: String(e && e.message) }));`,
    ...args,
  );
}

const BUILD_TEXT = `
  const [block, count, sourceLength] = args;
  if (sourceLength !== null) {
    // A file of the user's own (BENCH_SOURCE): the reads are checked by their length.
    window.__benchText = null;
    window.__benchLength = sourceLength;
    return { length: block.length * count, code: 0 };
  }
  window.__benchText = block.repeat(count);
  // Flatten the rope now, so building it is not counted in the first transfer.
  return { length: window.__benchText.length, code: window.__benchText.charCodeAt(window.__benchText.length - 1) };
`;

// Defines `readFault(response, back)` in the page: why the text a read over the scheme brought
// back is not the text written (the core's refusal, or other text), or null when it is.
const READ_FAULT = `
  const readFault = (response, back) => {
    if (response.headers.get("X-Tessaro-Result") !== "text") return { error: back };
    if (window.__benchText !== null ? back !== window.__benchText : back.length !== window.__benchLength) {
      return { error: "read text differs" };
    }
    return null;
  };`;

// The page's read of `path` over the scheme, the answer compressed when `accept` says so.
const READ_CALL = `
  const readCall = (path, accept = null) =>
    fetch("/__call/read_text_file", {
      method: "POST",
      headers: {
        "X-Tessaro-Args": encodeURIComponent(JSON.stringify({ path })),
        ...(accept === null ? {} : { "X-Tessaro-Accept": accept }),
      },
    });`;

// The steps, each a page script given (path) and answering { ms } or { error }.
const STEPS = {
  write: {
    label: "app: write_text_file (page -> core -> disk)",
    script: `const [path] = args;
      const t0 = performance.now();
      const message = JSON.stringify({ cmd: "write_text_file", args: { path, contents: window.__benchText } });
      const t1 = performance.now();
      await window.webkit.messageHandlers.tessaro.postMessage(message);
      return { ms: performance.now() - t0, stringifyMs: t1 - t0 };`,
  },
  read: {
    label: "app: read_text_file (disk -> core -> page)",
    script: `const [path] = args;
      const t0 = performance.now();
      const back = await window.webkit.messageHandlers.tessaro.postMessage(JSON.stringify({ cmd: "read_text_file", args: { path } }));
      const ms = performance.now() - t0;
      if (back !== window.__benchText) return { error: "read text differs" };
      return { ms };`,
  },
  scheme_write: {
    label: "app: write_text_file over the scheme (request body)",
    script: `const [path] = args;
      const t0 = performance.now();
      const response = await fetch("/__call/write_text_file", {
        method: "POST",
        headers: { "X-Tessaro-Args": encodeURIComponent(JSON.stringify({ path })), "X-Tessaro-Body": "contents" },
        body: window.__benchText,
      });
      const kind = response.headers.get("X-Tessaro-Result");
      const answer = await response.text();
      if (kind !== "value") return { error: answer };
      return { ms: performance.now() - t0 };`,
  },
  scheme_write_parts: {
    label: "app: write_text_file over the scheme, the body in parts of 4 MiB (as ui/bridge sends it)",
    script: `const [path] = args;
      const text = window.__benchText;
      const url = "/__call/write_text_file";
      const partBytes = 4 << 20;
      const t0 = performance.now();
      const encoder = new TextEncoder();
      const id = "bench-" + Math.random().toString(36).slice(2);
      let sent = 0;
      let held = null;
      const inFlight = [];
      const send = (bytes, n) => fetch(url, { method: "POST", headers: { "X-Tessaro-Part": id + "/" + n }, body: bytes })
        .then((r) => (r.headers.get("X-Tessaro-Result") === "value" ? null : r.text()));
      let part = new Uint8Array(partBytes), filled = 0;
      for (let at = 0; at < text.length; at += 1 << 20) {
        let rest = text.slice(at, at + (1 << 20));
        while (rest.length > 0) {
          const { read, written } = encoder.encodeInto(rest, part.subarray(filled));
          filled += written;
          rest = rest.slice(read);
          if (rest.length > 0 || filled === partBytes) {
            if (held) { inFlight.push(send(held, sent++)); if (inFlight.length >= 2) { const e = await inFlight.shift(); if (e) return { error: e }; } }
            held = part.subarray(0, filled);
            part = new Uint8Array(partBytes); filled = 0;
          }
        }
      }
      if (filled > 0) { if (held) inFlight.push(send(held, sent++)); held = part.subarray(0, filled); }
      for (const e of await Promise.all(inFlight)) if (e) return { error: e };
      const response = await fetch(url, {
        method: "POST",
        headers: { "X-Tessaro-Args": encodeURIComponent(JSON.stringify({ path })), "X-Tessaro-Body": "contents", "X-Tessaro-Parts": id + "/" + sent },
        body: held,
      });
      const kind = response.headers.get("X-Tessaro-Result");
      const answer = await response.text();
      if (kind !== "value") return { error: answer };
      return { ms: performance.now() - t0 };`,
  },
  scheme_read: {
    label: "app: read_text_file over the scheme (response body)",
    script: `${WATCH_TURNS}${READ_FAULT}${READ_CALL}
      const [path] = args;
      const turns = watchTurns();
      turns.start();
      const t0 = performance.now();
      const response = await readCall(path);
      const back = new TextDecoder("utf-8", { ignoreBOM: true }).decode(await response.arrayBuffer());
      const ms = performance.now() - t0;
      const stallMs = turns.stop();
      const fault = readFault(response, back);
      if (fault) return fault;
      return { ms, stallMs };`,
  },
  scheme_read_deflate: {
    // The inflater takes WebKit's chunks whole here; ui/bridge hands them over in slices.
    label: "app: read_text_file over the scheme, compressed and inflated as it streams in",
    script: `${WATCH_TURNS}${READ_FAULT}${READ_CALL}
      const [path] = args;
      const turns = watchTurns();
      turns.start();
      const t0 = performance.now();
      const response = await readCall(path, "deflate");
      if (response.headers.get("X-Tessaro-Encoding") !== "deflate") return { error: "not compressed" };
      const reader = response.body
        .pipeThrough(new DecompressionStream("deflate"))
        .pipeThrough(new TextDecoderStream("utf-8", { ignoreBOM: true }))
        .getReader();
      const pieces = [];
      for (let r = await reader.read(); !r.done; r = await reader.read()) pieces.push(r.value);
      const t1 = performance.now();
      const back = pieces.join("");
      const ms = performance.now() - t0;
      const stallMs = turns.stop();
      const fault = readFault(response, back);
      if (fault) return fault;
      return { ms, decodeMs: ms - (t1 - t0), stallMs };`,
  },
  echo: {
    label: "bare: echo (page -> native -> page)",
    script: `const t0 = performance.now();
      const back = await window.webkit.messageHandlers.tessaro.postMessage(window.__benchText);
      const ms = performance.now() - t0;
      if (back !== window.__benchText) return { error: "echo differs" };
      return { ms };`,
  },
  sink: {
    label: "bare: sink (page -> native C string)",
    script: `const t0 = performance.now();
      const n = await window.webkit.messageHandlers.sink.postMessage(window.__benchText);
      const ms = performance.now() - t0;
      if (n !== window.__benchText.length) return { error: "sink counted " + n };
      return { ms };`,
  },
  drop: {
    label: "bare: drop (page -> native, value left unread)",
    script: `const t0 = performance.now();
      await window.webkit.messageHandlers.drop.postMessage(window.__benchText);
      return { ms: performance.now() - t0 };`,
  },
  bare_scheme_sink: {
    label: "bare: scheme request body, string (page -> native, read to its end)",
    script: `const t0 = performance.now();
      const response = await fetch("/__sink", { method: "POST", body: window.__benchText });
      const n = Number(await response.text());
      const ms = performance.now() - t0;
      if (n !== window.__benchText.length) return { error: "sink counted " + n };
      return { ms };`,
  },
  bare_scheme_sink_bytes: {
    label: "bare: scheme request body, UTF-8 encoded in the page first (included)",
    script: `const t0 = performance.now();
      const bytes = new TextEncoder().encode(window.__benchText);
      const t1 = performance.now();
      const response = await fetch("/__sink", { method: "POST", body: bytes });
      const n = Number(await response.text());
      const ms = performance.now() - t0;
      if (n !== bytes.length) return { error: "sink counted " + n };
      return { ms, encodeMs: t1 - t0 };`,
  },
  bare_scheme_sink_chunks: {
    label: "bare: scheme request bodies of 4 MiB, two in flight",
    script: `const text = window.__benchText;
      const step = 4 << 20;
      const t0 = performance.now();
      const encoder = new TextEncoder();
      let total = 0;
      const inFlight = [];
      for (let at = 0; at < text.length; at += step) {
        const bytes = encoder.encode(text.slice(at, at + step));
        inFlight.push(fetch("/__sink", { method: "POST", body: bytes }).then((r) => r.text()).then((t) => { total += Number(t); }));
        if (inFlight.length >= 2) await inFlight.shift();
      }
      await Promise.all(inFlight);
      const ms = performance.now() - t0;
      if (total !== text.length) return { error: "sink counted " + total };
      return { ms };`,
  },
  bare_scheme_source: {
    label: "bare: scheme response body as bytes (native -> page, not decoded)",
    script: `const n = window.__benchText.length;
      const t0 = performance.now();
      const response = await fetch("/__source/" + n);
      const buffer = await response.arrayBuffer();
      const ms = performance.now() - t0;
      const d0 = performance.now();
      const text = new TextDecoder("utf-8", { ignoreBOM: true }).decode(buffer);
      const decodeMs = performance.now() - d0;
      if (text.length !== n) return { error: "source gave " + text.length };
      return { ms, decodeMs };`,
  },
  bare_scheme_source_chunks: {
    label: "bare: scheme response bodies of 4 MiB, two in flight, decoded as they come",
    script: `const n = window.__benchText.length;
      const step = 4 << 20;
      const t0 = performance.now();
      const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
      const wanted = [];
      for (let at = 0; at < n; at += step) wanted.push(Math.min(step, n - at));
      let text = "";
      let next = fetch("/__source/" + wanted[0]).then((r) => r.arrayBuffer());
      for (let i = 0; i < wanted.length; i++) {
        const buffer = await next;
        if (i + 1 < wanted.length) next = fetch("/__source/" + wanted[i + 1]).then((r) => r.arrayBuffer());
        text += decoder.decode(buffer, { stream: i + 1 < wanted.length });
      }
      const ms = performance.now() - t0;
      if (text.length !== n) return { error: "source gave " + text.length };
      return { ms };`,
  },
  source: {
    label: "bare: source (native JSON text -> page)",
    script: `const t0 = performance.now();
      const s = await window.webkit.messageHandlers.source.postMessage(window.__benchText.length);
      const ms = performance.now() - t0;
      if (s.length !== window.__benchText.length) return { error: "source gave " + s.length };
      return { ms };`,
  },
  source_string: {
    label: "bare: source_string (native C string -> page, no JSON)",
    script: `const t0 = performance.now();
      const s = await window.webkit.messageHandlers.source_string.postMessage(window.__benchText.length);
      const ms = performance.now() - t0;
      if (s.length !== window.__benchText.length) return { error: "source_string gave " + s.length };
      return { ms };`,
  },
};

// One fresh window per step, so each peak is that step's own and not memory an earlier step
// left in the allocator.
async function benchStep(harness, step, { block, count, sourceFile, sourceLength }) {
  const sandbox = harness.makeSandbox();
  const folder = join(sandbox.home, "Documents", "bench");
  mkdirSync(folder, { recursive: true });
  harness.writeGrantStore(sandbox, { trees: [folder] });
  const target = join(folder, sourceLength !== null ? "through-bridge.tessaro" : "through-bridge.txt");
  if (step === "read" || step.startsWith("scheme_read")) copyFileSync(sourceFile, target);
  const session = await harness.startApp(sandbox);
  const rows = [];
  let pid = null;
  try {
    const { driver } = session;
    await driver.manage().setTimeouts({ script: 600000 });
    pid = findWindowPid(harness.APP);
    const pids = { core: pid, web: webProcessPid(pid) };
    const built = await pageScript(driver, BUILD_TEXT, block, count, sourceLength);
    if (built.length !== count * block.length) throw new Error("page text has the wrong length");
    await sleep(1000);
    const idle = memoryOf(pid);
    const idleWeb = memoryOf(pids.web);
    for (let rep = 0; rep < REPS; rep++) {
      rows.push(await measured(pids, () => pageScript(driver, STEPS[step].script, target)));
      if ((step === "write" || step.startsWith("scheme_write")) && !readFileSync(target).equals(readFileSync(sourceFile))) {
        throw new Error("the written file differs");
      }
    }
    const extra = rows.some((r) => r.decodeMs !== undefined || r.encodeMs !== undefined)
      ? ` (encode ${rows.map((r) => (r.encodeMs ?? 0).toFixed(0))}, decode ${rows.map((r) => (r.decodeMs ?? 0).toFixed(0))} ms)`
      : "";
    const stalls = rows.some((r) => r.stallMs !== undefined)
      ? `, longest stall of the page ${rows.map((r) => (r.stallMs ?? 0).toFixed(0))} ms`
      : "";
    console.log(`[files] ${step}: ${rows.map((r) => r.ms.toFixed(0)).join(", ")} ms${extra}${stalls}`);
    return { idle, idleWeb, rows };
  } finally {
    await closeSession(session, sandbox, pid);
  }
}

function timed(cmd, args) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(cmd, args, { stdio: "inherit" });
  if (r.status !== 0) throw new Error(`${cmd} failed`);
  return Number(process.hrtime.bigint() - t0) / 1e6;
}

async function main() {
  ensureBinaries();
  const block = makeBlock();
  const count = Math.round((SIZE_MB * MB) / block.length);
  const scratch = join(process.env.BENCH_SCRATCH ?? "/tmp", `tessaro-bench-files-${process.pid}`);
  mkdirSync(scratch, { recursive: true });
  const sourceFile = join(scratch, "source.txt");
  // BENCH_SOURCE=<file>: the read steps read that file (a generated project, say) instead of
  // the repeated block, which compresses far better than any real text.
  const source = process.env.BENCH_SOURCE;
  let sourceLength = null;
  if (source) {
    copyFileSync(source, sourceFile);
    sourceLength = readFileSync(sourceFile, "utf8").length;
  } else writeFileSync(sourceFile, block.repeat(count));
  const bytes = statSync(sourceFile).size;
  console.log(`[files] payload ${mb(bytes)} MB, ${REPS} repetitions`);

  const stopDisplay = await ensureDisplay();
  const results = {};
  const cp = { plain: [], fsync: [] };
  try {
    const app = await harnessFor(APP_BIN);
    const bare = await harnessFor(BARE_BIN);
    const payload = { block, count, sourceFile, sourceLength };
    for (const step of SELECTED) {
      const ofApp = ["write", "read", "scheme_write", "scheme_write_parts", "scheme_read", "scheme_read_deflate"].includes(step);
      results[step] = await benchStep(ofApp ? app : bare, step, payload);
    }
    for (let rep = 0; rep < REPS; rep++) {
      const dst = join(scratch, `copy-${rep}.txt`);
      cp.plain.push(timed("cp", [sourceFile, dst]));
      rmSync(dst);
      // write_text_file syncs the file before renaming it into place; so does this one.
      cp.fsync.push(timed("sh", ["-c", `cp "$0" "$1" && sync "$1"`, sourceFile, dst]));
      rmSync(dst);
    }
  } finally {
    stopDisplay();
    rmSync(scratch, { recursive: true, force: true });
  }

  const fmt = (x) => x.toFixed(0);
  const copies = (extra) => (extra / bytes).toFixed(1);
  console.log(
    `\n${mb(bytes)} MB payload; each step in a fresh window, ${REPS} times: median wall and CPU time, ` +
      "peak resident size (VmHWM, reset before each repetition; the highest) against the idle size of that window",
  );
  console.log("| step | wall time | CPU window process (its main thread) / web process | window process: idle -> peak (extra, in payloads) | web process: idle -> peak (extra) |");
  console.log("|---|---|---|---|---|");
  for (const [step, r] of Object.entries(results)) {
    const peak = Math.max(...r.rows.map((x) => x.after.core.hwm));
    const peakWeb = Math.max(...r.rows.map((x) => x.after.web.hwm));
    const cpu = (who) => fmt(median(r.rows.map((x) => x.cpu[who])));
    console.log(
      `| ${STEPS[step].label} | ${fmt(median(r.rows.map((x) => x.ms)))} ms | ${cpu("core")} (${cpu("main")}) / ${cpu("web")} ms | ` +
        `${mb(r.idle.rss)} -> ${mb(peak)} MB (+${mb(peak - r.idle.rss)}, ${copies(peak - r.idle.rss)}x) | ` +
        `${mb(r.idleWeb.rss)} -> ${mb(peakWeb)} MB (+${mb(peakWeb - r.idleWeb.rss)}) |`,
    );
  }
  console.log(`| cp | ${fmt(median(cp.plain))} ms | | | |`);
  console.log(`| cp + fsync of the copy | ${fmt(median(cp.fsync))} ms | | | |`);
  if (results.write) {
    console.log(
      `\nJSON.stringify of the write message in the page: ${fmt(median(results.write.rows.map((r) => r.stringifyMs)))} ms, ` +
        "included in the write time",
    );
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
