// A 30-hour project in the real application: listed, opened, starred, saved over the scheme and
// reopened with the file on disk equal to what the page holds; a project changed on disk by
// another program shown with its new counts; and a save killed half-way leaving the old file or
// the new one, never a mix.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import {
  mkdirSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  realpathSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { APP, makeSandbox, startApp, waitFor, writeGrantStore } from "./harness.mjs";
import { click, projectRowXPath, waitForText } from "./views-helpers.mjs";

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
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // Ended meanwhile.
    }
  }
  for (const pid of parents.keys()) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) !== exe) continue;
    } catch {
      continue;
    }
    for (let p = parents.get(pid), hops = 0; p && hops < 64; p = parents.get(p), hops++) {
      if (p === process.pid) return pid;
    }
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

  const store = (script, ...args) =>
    driver.executeScript(`const s = window.__tessaro_store__.getState(); ${script}`, ...args);

  // SHA-256 of the project file text the page would write for its current project.
  const pageDigest = () =>
    driver.executeAsyncScript(`const done = arguments[0];
      const p = window.__tessaro_store__.getState().currentProject();
      const bytes = new TextEncoder().encode(JSON.stringify(p, null, 2));
      crypto.subtle.digest("SHA-256", bytes).then((d) =>
        done(Array.from(new Uint8Array(d), (b) => b.toString(16).padStart(2, "0")).join("")));`);

  const firstSoundbite = () =>
    store(
      `const t = s.currentProject().transcripts[arguments[0]];
      return [t.id, t.soundbiteVersions[0].soundbites[0].id];`,
      0,
    );

  const starredOnDisk = () =>
    JSON.parse(readFileSync(big, "utf8")).transcripts[0].soundbiteVersions[0].soundbites[0]
      .userSelected;

  before(async () => {
    sandbox = makeSandbox();
    films = join(sandbox.home, "Documents", "Films");
    mkdirSync(films, { recursive: true });
    big = join(films, "Thirty.tessaro");
    small = join(films, "Small.tessaro");
    generate(30, big);
    writeFileSync(
      small,
      JSON.stringify(
        {
          id: "small",
          name: "Small",
          filePath: small,
          exportFolder: films,
          createdAt: "2026-01-01T00:00:00.000Z",
          updatedAt: "2026-01-01T00:00:00.000Z",
          settings: {
            frameRate: 25,
            resolution: { width: 1920, height: 1080 },
            multiTrackExport: true,
          },
          context: {
            description: "",
            tone: "",
            targetAudience: "",
            requiredBeats: "",
            speakerProminence: "",
          },
          transcripts: [],
          narratives: [],
          currentNarrativeIndex: -1,
        },
        null,
        2,
      ),
    );
    writeGrantStore(sandbox, { projects: [big, small], files: [big, small] });
    app = await startApp(sandbox);
    driver = app.driver;
    await driver.manage().setTimeouts({ script: 300000 });
  });

  after(async () => {
    await app?.stop();
    sandbox?.cleanup();
  });

  it("opens, stars, saves and reopens a 30-hour project with disk equal to the page", async () => {
    await click(driver, projectRowXPath("Synthetic 30 h"), "the 30-hour project's row");
    await waitFor(() => store("return s.currentProject()?.transcripts.length === 30"), {
      timeoutMs: 120000,
      what: "the 30-hour project to open",
    });
    const [transcriptId, soundbiteId] = await firstSoundbite();
    await store(
      `s.toggleSoundbiteSelection(arguments[0], arguments[1], "segment");`,
      transcriptId,
      soundbiteId,
    );
    await waitFor(async () => !(await store("return s.isDirty")) && starredOnDisk(), {
      timeoutMs: 120000,
      what: "the starred project to be saved",
    });
    assert.equal(sha256(readFileSync(big)), await pageDigest());

    // Back home and in again: the list shows the saved state; the page and disk still agree.
    await store(`s.setView("home");`);
    await click(driver, projectRowXPath("Synthetic 30 h"), "the 30-hour project's row again");
    await waitFor(async () => (await store("return s.currentView")) !== "home", {
      what: "reopened",
    });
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

  it("shows the new counts of a project another program changed on disk", async () => {
    await store(`s.setView("home");`);
    await waitForText(driver, "Small");
    const onDisk = JSON.parse(readFileSync(small, "utf8"));
    const narrative = (id) => ({ id, sections: [], themes: [] });
    onDisk.narratives = [narrative("n1"), narrative("n2")];
    onDisk.transcripts = [];
    writeFileSync(small, JSON.stringify(onDisk, null, 2));
    await store(`s.setView("settings");`);
    await store(`s.setView("home");`);
    await waitFor(
      async () =>
        (await driver.findElement({ xpath: projectRowXPath("Small") }).getText()).includes(
          "2 versions",
        ),
      { what: "the changed project's counts" },
    );
  });

  it("leaves the old file or the new one when the app is killed during a save", async () => {
    await click(driver, projectRowXPath("Synthetic 30 h"), "the 30-hour project's row");
    await waitFor(async () => (await store("return s.currentView")) !== "home", { what: "opened" });
    const before = sha256(readFileSync(big));
    const [transcriptId, soundbiteId] = await firstSoundbite();
    await store(
      `s.toggleSoundbiteSelection(arguments[0], arguments[1], "segment");`,
      transcriptId,
      soundbiteId,
    );
    const after = await pageDigest();
    assert.notEqual(after, before);
    // Kill the application while the new text is being written beside the file.
    const pid = appPid();
    await waitFor(() => readdirSync(films).some((name) => name.startsWith(".Thirty.tessaro.")), {
      timeoutMs: 120000,
      intervalMs: 5,
      what: "the save to start writing",
    });
    process.kill(pid, "SIGKILL");
    await waitFor(() => !app.appRunning(), { what: "the application to end" });
    const left = sha256(readFileSync(big));
    assert.ok(left === before || left === after, "the project file is a mix of two states");
    JSON.parse(readFileSync(big, "utf8"));
  });
});
