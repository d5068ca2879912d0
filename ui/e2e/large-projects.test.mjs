// A 35-hour project (past the 128 MB limit of other text files) in the real application: listed,
// opened, starred, saved over the scheme and reopened with the file on disk equal to what the
// page holds; a project changed on disk by another program shown with its new counts; a project
// on a drive that is unplugged kept in the list as such; and a save killed half-way leaving the
// old file or the new one, never a mix.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import {
  mkdirSync,
  mkdtempSync,
  truncateSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  realpathSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import {
  APP,
  descendsFrom,
  makeSandbox,
  processParents,
  startApp,
  waitFor,
  writeGrantStore,
} from "./harness.mjs";
import { emptyProject } from "./projects.mjs";
import { By } from "selenium-webdriver";
import { projectRowXPath } from "./views-helpers.mjs";

const UI = new URL("..", import.meta.url).pathname;
const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

function generate(hours, out) {
  const made = spawnSync(
    "npx",
    ["tsx", "../bench/ui/generate.ts", "--hours", String(hours), "--out", out],
    { cwd: UI, encoding: "utf8" },
  );
  if (made.status !== 0) throw new Error(`generating a project failed: ${made.stderr}`);
}

// The application's own process (not the driver or the bus): it runs the app's executable and
// descends from this test.
function appPid() {
  const exe = realpathSync(APP);
  const parents = processParents();
  for (const pid of parents.keys()) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) !== exe) continue;
    } catch {
      continue;
    }
    if (descendsFrom(parents, pid, process.pid)) return pid;
  }
  throw new Error("the application's process was not found");
}

describe("large projects", { timeout: 15 * 60 * 1000 }, () => {
  let sandbox;
  let app;
  let driver;
  let films;
  let big;
  let small;
  let drive;
  let onDrive;
  let mixed;
  let empty;
  let huge;

  const store = (script, ...args) =>
    driver.executeScript(`const s = window.__tessaro_store__.getState(); ${script}`, ...args);

  // SHA-256 of the project file text the page would write for its current project.
  const pageDigest = () =>
    driver.executeAsyncScript(`const done = arguments[0];
      const p = window.__tessaro_store__.getState().currentProject();
      const bytes = new TextEncoder().encode(JSON.stringify(p, null, 2));
      crypto.subtle.digest("SHA-256", bytes).then((d) =>
        done(Array.from(new Uint8Array(d), (b) => b.toString(16).padStart(2, "0")).join("")));`);

  // Reading and parsing a 160 MB file is slow on a loaded machine: wait minutes, not seconds.
  const LONG = { timeoutMs: 10 * 60 * 1000, intervalMs: 250 };

  const row = (name) =>
    waitFor(async () => (await driver.findElements(By.xpath(projectRowXPath(name))))[0], {
      ...LONG,
      what: `the row of ${name}`,
    });

  const openRow = async (name) => {
    await (await row(name)).click();
    await waitFor(async () => (await store("return s.currentView")) !== "home", {
      ...LONG,
      what: `${name} to open`,
    });
  };

  const firstSoundbite = () =>
    store(
      `const t = s.currentProject().transcripts[arguments[0]];
      return [t.id, t.soundbiteVersions[0].soundbites[0].id];`,
      0,
    );

  // The page's writes of the project file from now on: whether each call named an earlier write
  // to splice from, how it was answered, and the bytes of its parts; and its reads of the file:
  // whether each asked for a compressed answer and got one, and where the core said it splits.
  const watchWrites = () =>
    store(
      `window.__writes = []; window.__reads = [];
      window.__watched = arguments[0];
      if (!window.__realFetch) {
        window.__realFetch = window.fetch;
        window.fetch = async (url, init) => {
          const headers = init?.headers ?? {};
          const response = await window.__realFetch(url, init);
          if (String(url).endsWith("/read_text_file")) {
            const args = JSON.parse(decodeURIComponent(headers["X-Tessaro-Args"] ?? "{}"));
            if (args.path === window.__watched) {
              const outline = response.headers.get("X-Tessaro-Outline");
              window.__reads.push({ accept: headers["X-Tessaro-Accept"] ?? null,
                encoding: response.headers.get("X-Tessaro-Encoding"),
                outline: outline === null ? null : outline.split(",").map(Number) });
            }
          }
          if (String(url).endsWith("/write_text_file")) {
            const bytes = init?.body?.byteLength ?? 0;
            const parts = window.__partBytes ?? 0;
            if (headers["X-Tessaro-Part"]) window.__partBytes = parts + bytes;
            else {
              window.__writes.push({ splice: headers["X-Tessaro-Splice"] ?? null, parts,
                result: response.headers.get("X-Tessaro-Result") });
              window.__partBytes = 0;
            }
          }
          return response;
        };
      }`,
      big,
    );
  const writes = () => store("return window.__writes");

  const toggleFirst = async () => {
    const [transcriptId, soundbiteId] = await firstSoundbite();
    await store(
      `s.toggleSoundbiteSelection(arguments[0], arguments[1], "segment");`,
      transcriptId,
      soundbiteId,
    );
    await waitFor(async () => !(await store("return s.isDirty")), {
      ...LONG,
      what: "the changed project to be saved",
    });
  };

  const starredOnDisk = () =>
    JSON.parse(readFileSync(big, "utf8")).transcripts[0].soundbiteVersions[0].soundbites[0]
      .userSelected;

  before(async () => {
    sandbox = makeSandbox();
    films = join(sandbox.home, "Documents", "Films");
    mkdirSync(films, { recursive: true });
    big = join(films, "Forty.tessaro");
    small = join(films, "Small.tessaro");
    generate(35, big);
    writeFileSync(
      small,
      JSON.stringify(
        emptyProject(small, {
          id: "small",
          name: "Small",
          createdAt: "2026-01-01T00:00:00.000Z",
          updatedAt: "2026-01-01T00:00:00.000Z",
        }),
        null,
        2,
      ),
    );
    // A drive mounted by hand under /mnt (CI runs as root; /mnt is writable there).
    drive = mkdtempSync("/mnt/tessaro-e2e-drive-");
    onDrive = join(drive, "Films", "Harbour.tessaro");
    mkdirSync(join(drive, "Films"));
    writeFileSync(
      onDrive,
      JSON.stringify(
        emptyProject(onDrive, {
          id: "harbour",
          name: "Harbour Film",
          // Older than the others, so that it sorts last: rows that move under a click would
          // open another project than the one asked for.
          createdAt: "2025-06-01T00:00:00.000Z",
          updatedAt: "2025-06-01T00:00:00.000Z",
        }),
        null,
        2,
      ),
    );
    // Files read as text only, not listed as projects: the compressed answer of the scheme.
    mixed = join(films, "Mixed.tessaro");
    empty = join(films, "Empty.tessaro");
    huge = join(films, "Huge.tessaro");
    writeFileSync(empty, "");
    writeFileSync(huge, "");
    truncateSync(huge, 2147483648 + 1);
    writeGrantStore(sandbox, {
      projects: [big, small, onDrive],
      files: [big, small, onDrive, mixed, empty, huge],
    });
    app = await startApp(sandbox);
    driver = app.driver;
    await driver.manage().setTimeouts({ script: 300000 });
  });

  after(async () => {
    await app?.stop();
    sandbox?.cleanup();
    if (drive) rmSync(drive, { recursive: true, force: true });
  });

  it("opens, stars, saves and reopens a 35-hour project with disk equal to the page", async () => {
    assert.ok(statSync(big).size > 134217728, `${statSync(big).size} bytes`);
    await openRow("Synthetic 35 h");
    assert.equal(await store("return s.currentProject().transcripts.length"), 35);
    // Saves send only what changed, the first one after opening too (from the file as read):
    // a star given, taken back and given again.
    const size = statSync(big).size;
    const [, soundbiteId] = await firstSoundbite();
    for (const starred of [true, false]) {
      await watchWrites();
      await toggleFirst();
      assert.equal(starredOnDisk(), starred);
      assert.equal(sha256(readFileSync(big)), await pageDigest());
      const [spliced] = await writes();
      assert.notEqual(spliced.splice, null);
      assert.equal(spliced.result, "value");
      assert.ok(spliced.parts < size / 20, `${spliced.parts} bytes sent of ${size}`);
    }

    // Another program changes the file in place, keeping its size: the core refuses to copy
    // from it, and the page sends the whole text.
    await watchWrites();
    const unstarred = statSync(big).size;
    const changed = readFileSync(big, "utf8").replace('"Synthetic 35 h"', '"Synthetic 35 X"');
    writeFileSync(big, changed);
    assert.equal(statSync(big).size, unstarred);
    await toggleFirst();
    assert.equal(starredOnDisk(), true);
    assert.equal(sha256(readFileSync(big)), await pageDigest());
    const [refused, whole] = await writes();
    assert.notEqual(refused.splice, null);
    assert.equal(refused.result, "error");
    assert.equal(whole.splice, null);
    assert.equal(whole.result, "value");
    assert.ok(whole.parts > size / 2, `${whole.parts} bytes sent of ${size}`);

    // Back home and in again: the list shows the saved state; the page and disk still agree.
    await store(`s.setView("home");`);
    await openRow("Synthetic 35 h");
    const [, again] = await firstSoundbite();
    assert.equal(again, soundbiteId);
    assert.equal(
      await store(
        "return s.currentProject().transcripts[0].soundbiteVersions[0].soundbites[0].userSelected",
      ),
      true,
    );
    assert.equal(sha256(readFileSync(big)), await pageDigest());
  });

  it("draws the soundbites of the 35-hour project as a window that scrolling and the keys move", async () => {
    const view = () =>
      driver.executeScript(`
        const main = document.querySelector("main").getBoundingClientRect();
        const drawn = [...document.querySelectorAll("li.soundbite-row")];
        const inView = (e) => {
          const r = e.getBoundingClientRect();
          return r.bottom > main.top && r.top < main.bottom;
        };
        const listed = [...document.querySelectorAll(".group-count")]
          .reduce((sum, e) => sum + parseInt(e.textContent, 10), 0);
        const lastCount = [...document.querySelectorAll(".group-count")].at(-1)?.textContent;
        const focused = document.querySelector("li.soundbite-row[aria-current='true']");
        return {
          drawn: drawn.length,
          listed,
          lastCount,
          seen: drawn.filter(inView).map((li) => Number(li.dataset.from)),
          gaps: [...document.querySelectorAll(".soundbite-spacer")].filter(inView).length,
          focused: focused && [
            focused.querySelector(".soundbite-text").textContent,
            focused.getAttribute("aria-posinset"),
            focused.getAttribute("aria-setsize"),
          ],
        };
      `);
    // Rows, not empty space, fill the view within seconds of each change; a window left where
    // an older layout put it would show spacers there for good.
    const SOON = { timeoutMs: 30000, intervalMs: 250 };
    const settled = (what, test = null) =>
      waitFor(
        async () => {
          const now = await view();
          const shown = now.seen.length > 0 && now.gaps === 0;
          return shown && (test === null || test(now)) ? now : null;
        },
        { ...SOON, what },
      );

    // Arriving with the shared scroller far down from another view.
    await store(`s.setView("transcripts");`);
    await driver.executeScript(
      `const m = document.querySelector("main"); m.scrollTop = m.scrollHeight;`,
    );
    await store(`s.setView("soundbites");`);
    const first = await waitFor(async () => ((await view()).drawn > 0 ? view() : null), {
      ...LONG,
      what: "the soundbites",
    });
    assert.ok(first.listed > 4000, `${first.listed} listed`);
    assert.ok(first.drawn < first.listed / 10, `${first.drawn} of ${first.listed} drawn`);
    await settled("rows in view on arrival");
    await driver.executeScript(`document.querySelector("main").scrollTop = 0;`);
    assert.ok((await settled("the first rows", (v) => v.seen.includes(0))).seen.includes(0));

    // Halfway down the scrollbar, the rows about halfway down the list are drawn there.
    await driver.executeScript(
      `const m = document.querySelector("main"); m.scrollTop = m.scrollHeight / 2;`,
    );
    const middle = await settled(
      "rows drawn in the middle of the list",
      (v) => !v.seen.includes(0),
    );
    const at = Math.min(...middle.seen);
    assert.ok(at > first.listed / 4 && at < (first.listed * 3) / 4, `row ${at} at the middle`);
    assert.ok(middle.drawn < first.listed / 10, `${middle.drawn} drawn`);

    // The keyboard reaches the last row, drawn and outlined, with its place in its interview.
    await driver.executeScript(
      `document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "End", bubbles: true }));`,
    );
    const end = await settled("the last row focused", (v) => v.focused !== null);
    const lastCount = String(parseInt(end.lastCount, 10));
    assert.deepEqual(end.focused.slice(1), [lastCount, lastCount]);
    assert.ok(end.seen.includes(first.listed - 1), `last row in view: ${end.seen}`);

    // "Back to top" scrolls smoothly past thousands of rows: the window's moves on the way
    // never stop it short of the first row.
    await (await driver.findElement(By.css("button[aria-label='Back to top']"))).click();
    const top = await settled("the first rows again", (v) => v.seen.includes(0));
    assert.ok(top.seen.includes(0), `${top.seen}`);
  });

  // A read as the page's bridge makes it: asking for the answer compressed, inflated and decoded
  // as it streams in. Answers the text (or the refusal) and the encoding the core used.
  const readCompressed = (path) =>
    driver.executeAsyncScript(
      `const [path, done] = arguments;
      (async () => {
        const response = await fetch("/__call/read_text_file", {
          method: "POST",
          headers: {
            "X-Tessaro-Args": encodeURIComponent(JSON.stringify({ path })),
            "X-Tessaro-Accept": "deflate",
          },
          body: "",
        });
        const kind = response.headers.get("X-Tessaro-Result");
        const encoding = response.headers.get("X-Tessaro-Encoding");
        let text;
        if (encoding === "deflate") {
          const reader = response.body
            .pipeThrough(new DecompressionStream("deflate"))
            .pipeThrough(new TextDecoderStream("utf-8", { ignoreBOM: true }))
            .getReader();
          const pieces = [];
          for (let r = await reader.read(); !r.done; r = await reader.read()) pieces.push(r.value);
          text = pieces.join("");
        } else text = await response.text();
        return { kind, encoding, text };
      })().then(done, (e) => done({ kind: "failed", encoding: null, text: String(e) }));`,
      path,
    );

  it("reads a large text compressed, exactly as the file holds it", async () => {
    // Characters of two to four bytes at every offset, so the compressed pieces and the
    // inflated ones end inside characters; a byte-order mark first, which reads keep.
    const line = "Zürich — 東京 😀 naïve, ça: ß\n";
    const text =
      "\uFEFF" + Array.from({ length: 9000 }, (_, i) => "x".repeat(i % 7) + line).join("");
    writeFileSync(mixed, text);
    assert.deepEqual(await readCompressed(mixed), { kind: "text", encoding: "deflate", text });
    // Small answers are sent as they are.
    assert.deepEqual(await readCompressed(empty), { kind: "text", encoding: null, text: "" });
    assert.deepEqual(await readCompressed(huge), {
      kind: "error",
      encoding: null,
      text: "Refusing to read 2048 MB: the limit is 2048 MB. If this is a real project file, something has gone wrong with it.",
    });

    // The page's own read of a project another program changed: the list reads it again over
    // the compressed answer, and the page holds exactly the file's text.
    await store(`s.setView("home");`);
    await watchWrites();
    const original = readFileSync(big);
    const renamed = "Synthetic 35 h — Zürich 東京 😀";
    // Characters of every width before the transcripts and inside the first and the last, so
    // the offsets of the outline the page is parsed by count UTF-16 units as the page does.
    const changed = original
      .toString("utf8")
      .replace('"name": "Synthetic 35 h"', `"name": "${renamed}"`)
      .replace('"interview-01.mov"', '"interview-01 😀.mov"')
      .replace('"interview-35.mov"', '"interview-35 東京😀ß.mov"');
    writeFileSync(big, changed);
    await store(`s.setView("settings");`);
    await store(`s.setView("home");`);
    await openRow(renamed);
    assert.equal(await store("return s.currentProject().name"), renamed);
    assert.deepEqual(
      await store("return s.currentProject().transcripts.map((t) => t.sourceFileName)"),
      Array.from({ length: 35 }, (_, i) =>
        i === 0
          ? "interview-01 😀.mov"
          : i === 34
            ? "interview-35 東京😀ß.mov"
            : `interview-${String(i + 1).padStart(2, "0")}.mov`,
      ),
    );
    const reads = await store("return window.__reads");
    assert.deepEqual(
      reads.map(({ accept, encoding }) => ({ accept, encoding })),
      [{ accept: "deflate, outline", encoding: "deflate" }],
    );
    const [read] = reads;
    // The outline's edges are the array's, in the text as the page holds it; an interview of
    // an hour is over 2 MiB, so each one is a piece of its own.
    const transcriptsAt = changed.indexOf('"transcripts": [') + '"transcripts": ['.length;
    assert.equal(read.outline.length, 36);
    assert.equal(read.outline[0], transcriptsAt);
    assert.equal(changed[read.outline.at(-1)], "]");
    for (const comma of read.outline.slice(1, -1)) assert.equal(changed[comma], ",");
    assert.equal(sha256(readFileSync(big)), await pageDigest());

    // The file as it was, for the tests after this one.
    writeFileSync(big, original);
    await store(`s.setView("home");`);
    await row("Synthetic 35 h");
  });

  it("shows the new counts of a project another program changed on disk", async () => {
    await store(`s.setView("home");`);
    await row("Small");
    const onDisk = JSON.parse(readFileSync(small, "utf8"));
    const narrative = (id) => ({ id, sections: [], themes: [] });
    onDisk.narratives = [narrative("n1"), narrative("n2")];
    onDisk.transcripts = [];
    writeFileSync(small, JSON.stringify(onDisk, null, 2));
    await store(`s.setView("settings");`);
    await store(`s.setView("home");`);
    await waitFor(async () => (await (await row("Small")).getText()).includes("2 versions"), {
      ...LONG,
      what: "the changed project's counts",
    });
  });

  it("keeps a project on an unplugged drive listed as such, and lists it again when back", async () => {
    await store(`s.setView("home");`);
    await row("Harbour Film");
    const text = readFileSync(onDrive, "utf8");
    // Unplugged: the drive's folder under /mnt goes with it.
    rmSync(drive, { recursive: true });
    await store(`s.setView("settings");`);
    await store(`s.setView("home");`);
    const waiting = await row("Harbour");
    assert.match(await waiting.getText(), /Drive not connected/);
    assert.equal((await waiting.findElements(By.css("button.project-open"))).length, 0);
    await waiting.click();
    assert.equal(await store("return s.currentView"), "home");

    // Plugged in again: the next showing reads it and it opens.
    mkdirSync(join(drive, "Films"), { recursive: true });
    writeFileSync(onDrive, text);
    await store(`s.setView("settings");`);
    await store(`s.setView("home");`);
    await openRow("Harbour Film");
    assert.equal(await store("return s.currentProject().filePath"), onDrive);
    await store(`s.setView("home");`);
  });

  it("leaves the old file or the new one when the app is killed during a save", async () => {
    await openRow("Synthetic 35 h");
    const beforeText = readFileSync(big, "utf8");
    const before = sha256(beforeText);
    const [transcriptId, soundbiteId] = await firstSoundbite();
    // Watch for the new text being written beside the file, then kill the application.
    const pid = appPid();
    const writing = waitFor(
      () => readdirSync(films).some((name) => name.startsWith(".Forty.tessaro.")),
      { timeoutMs: LONG.timeoutMs, intervalMs: 2, what: "the save to start writing" },
    );
    await store(
      `s.toggleSoundbiteSelection(arguments[0], arguments[1], "segment");`,
      transcriptId,
      soundbiteId,
    );
    await writing;
    process.kill(pid, "SIGKILL");
    await waitFor(() => !app.appRunning(), { what: "the application to end" });

    const leftText = readFileSync(big, "utf8");
    if (sha256(leftText) === before) return;
    // Otherwise the whole new state: the old one with the star taken back and a new time.
    const old = JSON.parse(beforeText);
    const left = JSON.parse(leftText);
    const bite = (p) => p.transcripts[0].soundbiteVersions[0].soundbites[0];
    assert.equal(bite(old).userSelected, true);
    assert.equal(bite(left).userSelected, false);
    bite(left).userSelected = true;
    bite(left).aiSelected = bite(old).aiSelected;
    left.updatedAt = old.updatedAt;
    assert.deepEqual(left, old);
  });
});
