// The page saves the open project after every change, never over a file that holds more
// work than memory, and tells the editor when a save fails until one succeeds again.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import {
  closeSync,
  ftruncateSync,
  mkdirSync,
  openSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
  writeSync,
} from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { invoke, makeSandbox, scriptDialog, startApp, waitFor } from "./harness.mjs";

const readProject = (path) => JSON.parse(readFileSync(path, "utf8"));

// A small file system of the test's own (mounting needs root, as the test command has).
function mountSmallDisk(dir, bytes) {
  mkdirSync(dir, { recursive: true });
  const mounted = spawnSync("mount", ["-t", "tmpfs", "-o", `size=${bytes}`, "tessaro-test", dir]);
  return mounted.status === 0;
}

// Takes every free byte of the disk but about `spare` (it counts whole pages).
function fillDisk(filler, spare) {
  const fd = openSync(filler, "w");
  const block = Buffer.alloc(64 * 1024, "f");
  let size = 0;
  try {
    for (;;) size += writeSync(fd, block);
  } catch (error) {
    if (error.code !== "ENOSPC") throw error;
  }
  ftruncateSync(fd, Math.max(0, size - spare));
  closeSync(fd);
}

describe("project saves from store actions", () => {
  let sandbox;
  let app;
  let films;
  let path;

  const store = (script, ...args) =>
    app.driver.executeScript(`const s = window.__tessaro_store__.getState(); ${script}`, ...args);

  before(async () => {
    sandbox = makeSandbox();
    films = join(sandbox.home, "Documents", "Films");
    mkdirSync(films, { recursive: true });
    path = join(films, "River.tessaro");
    app = await startApp(sandbox);
    await waitFor(() => app.driver.executeScript("return !!window.__tessaro_store__"), {
      what: "store",
    });
    scriptDialog(sandbox, { paths: [path] });
    assert.deepEqual(await invoke(app.driver, "pick_save", { opts: null }), {
      ok: true,
      value: path,
    });
  });

  let smallDisk = null;

  after(async () => {
    await app?.stop();
    if (smallDisk) spawnSync("umount", ["-l", smallDisk]);
    sandbox?.cleanup();
  });

  it("writes the file after each change", async () => {
    const id = await store(
      `const p = s.createProject("River", "ai-cut", arguments[0], arguments[1]); s.setCurrentProject(p.id); return p.id;`,
      path,
      films,
    );
    await store(`s.updateExportFolder(arguments[0]);`, join(films, "exports"));
    await waitFor(
      () => {
        try {
          return readProject(path).exportFolder === join(films, "exports");
        } catch {
          return false;
        }
      },
      { what: "first save" },
    );
    assert.equal(readProject(path).id, id);

    for (const description of ["A river's year", "A river's year — in four seasons"]) {
      await store(
        `s.updateProjectContext({ ...s.currentProject().context, description: arguments[0] });`,
        description,
      );
      await waitFor(() => readProject(path).context?.description === description, {
        what: `save of "${description}"`,
      });
    }
  });

  it("refuses to save over a file that holds more narratives than memory", async () => {
    const onDisk = readProject(path);
    onDisk.narratives = [{ id: "kept-on-disk", sections: [] }];
    writeFileSync(path, JSON.stringify(onDisk, null, 2));
    await app.driver.executeScript(`
      window.__warnings = [];
      const warn = console.warn.bind(console);
      console.warn = (...args) => { window.__warnings.push(args.map(String).join(" ")); warn(...args); };`);
    await store(`s.updateExportFolder(arguments[0]);`, join(films, "elsewhere"));
    await waitFor(
      async () =>
        (await app.driver.executeScript("return window.__warnings")).some((w) =>
          w.includes("[safeSave]"),
        ),
      { what: "the guard's warning" },
    );
    const after = readProject(path);
    assert.equal(after.narratives.length, 1);
    assert.equal(after.exportFolder, join(films, "exports"));
    // Put the file back to what memory holds so the next test starts clean.
    await store(`s.updateExportFolder(arguments[0]);`, join(films, "exports"));
    writeFileSync(path, JSON.stringify({ ...after, narratives: [] }, null, 2));
  });

  it("shows the save-error banner while the file cannot be written and hides it after a save", async () => {
    await invoke(app.driver, "revoke_reachable_path", { path });
    await store(
      `s.updateProjectContext({ ...s.currentProject().context, description: "unsaved" });`,
    );
    const banner = await waitFor(
      async () => (await app.driver.findElements(By.css('[role="alert"]')))[0],
      {
        what: "save-error banner",
      },
    );
    assert.match(await banner.getText(), /Tessaro can only reach files you have opened or saved/);

    scriptDialog(sandbox, { paths: [path] });
    await invoke(app.driver, "pick_save", { opts: null });
    await store(
      `s.updateProjectContext({ ...s.currentProject().context, description: "saved again" });`,
    );
    await waitFor(() => readProject(path).context?.description === "saved again", {
      what: "save after re-grant",
    });
    await waitFor(
      async () => (await app.driver.findElements(By.css('[role="alert"]'))).length === 0,
      {
        what: "banner to disappear",
      },
    );
  });
  it("keeps the earlier file on a full disk, shows the message and saves all of it once space returns", async (t) => {
    const dir = join(sandbox.home, "Documents", "Small disk");
    if (!mountSmallDisk(dir, 1024 * 1024)) {
      t.skip("cannot mount a small file system here");
      return;
    }
    smallDisk = dir;
    const small = join(dir, "Delta.tessaro");
    scriptDialog(sandbox, { paths: [small] });
    await invoke(app.driver, "pick_save", { opts: null });
    // Large enough that a save fills what space is left and stops part way.
    const notes = "The delta at dawn. ".repeat(10_000);
    await store(
      `const p = s.createProject("Delta", "ai-cut", arguments[0], arguments[1]); s.setCurrentProject(p.id);
       s.updateProjectContext({ ...s.currentProject().context, description: arguments[2] });`,
      small,
      dir,
      notes,
    );
    await waitFor(
      () => {
        try {
          return readProject(small).context?.description === notes;
        } catch {
          return false;
        }
      },
      { what: "first save on the small disk" },
    );
    const earlier = readFileSync(small, "utf8");

    const filler = join(dir, "filler");
    fillDisk(filler, 32 * 1024);
    await store(
      `s.updateProjectContext({ ...s.currentProject().context, description: arguments[0] });`,
      "Revised: " + notes,
    );
    const banner = await waitFor(
      async () => (await app.driver.findElements(By.css('[role="alert"]')))[0],
      { what: "save-error banner" },
    );
    assert.match(await banner.getText(), /No space left on device/);
    assert.equal(readFileSync(small, "utf8"), earlier);
    assert.deepEqual(readdirSync(dir).sort(), ["Delta.tessaro", "filler"]);

    rmSync(filler);
    await store(`s.updateExportFolder(arguments[0]);`, join(dir, "exports"));
    await waitFor(() => readProject(small).exportFolder === join(dir, "exports"), {
      what: "save after space returned",
    });
    const page = await store(`return JSON.stringify(s.currentProject());`);
    assert.deepEqual(readProject(small), JSON.parse(page));
    assert.equal(readProject(small).context.description, "Revised: " + notes);
    assert.deepEqual(readdirSync(dir), ["Delta.tessaro"]);
    await waitFor(
      async () => (await app.driver.findElements(By.css('[role="alert"]'))).length === 0,
      { what: "banner to disappear" },
    );
  });
});
