// Picking a project path in a (scripted) native save dialog grants exactly that path, its
// backups and its folder listing; everything else stays out of reach.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  dialogRequests,
  invoke as invokeOnChannel,
  makeSandbox,
  scriptDialog,
  startApp,
} from "./harness.mjs";
import { invokeOverScheme, invokeOverSchemeInParts } from "./scheme.mjs";

const DENIAL =
  "Tessaro can only reach files you have opened or saved from inside it. Use Open or Save to choose this file and it will work.";

// Every case runs over both paths to the core: the message channel and the scheme that carries
// large payloads, with the body whole and sent ahead in parts.
/** @type {Array<{ transport: string, invoke: (driver: any, cmd: string, args: any) => Promise<any> }>} */
const transports = [
  { transport: "the message channel", invoke: invokeOnChannel },
  { transport: "the scheme", invoke: invokeOverScheme },
  { transport: "the scheme, the body in parts", invoke: invokeOverSchemeInParts },
];
for (const { transport, invoke } of transports) {
  describe(`file commands behind the grants of native dialogs, over ${transport}`, () => {
    let sandbox;
    let app;
    let films;
    let project;

    before(async () => {
      sandbox = makeSandbox();
      films = join(sandbox.home, "Documents", "Films");
      mkdirSync(films, { recursive: true });
      writeFileSync(join(films, "notes.txt"), "not granted");
      project = join(films, "River.tessaro");
      app = await startApp(sandbox);
    });

    after(async () => {
      await app?.stop();
      sandbox?.cleanup();
    });

    it("grants a new project path picked in the save dialog and nothing before it", async () => {
      const early = await invoke(app.driver, "write_text_file", { path: project, contents: "{}" });
      assert.deepEqual(early, { ok: false, message: DENIAL });

      scriptDialog(sandbox, { paths: [project] });
      const picked = await invoke(app.driver, "pick_save", {
        opts: {
          title: "New Project",
          filters: [{ name: "Tessaro Project", extensions: ["tessaro"] }],
          defaultPath: join(films, "Untitled.tessaro"),
        },
      });
      assert.deepEqual(picked, { ok: true, value: project });
      const [request] = dialogRequests(sandbox);
      assert.equal(request.kind, "save");
      assert.equal(request.title, "New Project");
      assert.deepEqual(request.filters, [{ name: "Tessaro Project", extensions: ["tessaro"] }]);
      assert.equal(request.startFolder, films);
      assert.equal(request.presetName, "Untitled.tessaro");
    });

    it("writes, reads and lists the project and its backups through the page", async () => {
      const contents = '{\n  "name": "River — Flüsse"\n}';
      assert.deepEqual(await invoke(app.driver, "write_text_file", { path: project, contents }), {
        ok: true,
        value: null,
      });
      assert.equal(readFileSync(project, "utf8"), contents);
      assert.deepEqual(await invoke(app.driver, "read_text_file", { path: project }), {
        ok: true,
        value: contents,
      });

      const backup = join(films, "River.2026-12-15T04-05-06.narrative.tessaro.bak");
      assert.deepEqual(await invoke(app.driver, "write_text_file", { path: backup, contents }), {
        ok: true,
        value: null,
      });

      const listed = await invoke(app.driver, "list_directory", { path: films });
      assert.equal(listed.ok, true);
      assert.deepEqual([...listed.value].sort(), [backup, project].sort());
      assert.deepEqual(await invoke(app.driver, "check_file_exists", { path: project }), {
        ok: true,
        value: true,
      });

      const reachable = await invoke(app.driver, "list_reachable_paths", {});
      // The project's folder is listed as a shallow grant: the folder itself, not what is in it.
      assert.deepEqual(reachable.value, [
        { path: films, kind: "folder-top-level" },
        { path: project, kind: "file" },
      ]);
    });

    if (invoke === invokeOverScheme) {
      it("refuses a call whose arguments are too large before it reads them", async () => {
        const before = readFileSync(project, "utf8");
        const answer = await app.driver.executeAsyncScript(
          `const [path, done] = arguments;
           const args = encodeURIComponent(JSON.stringify({ path, pad: "x".repeat(1 << 20) }));
           fetch("/__call/write_text_file", {
             method: "POST",
             headers: { "X-Tessaro-Args": args, "X-Tessaro-Body": "contents" },
             body: "{}",
           }).then(
             async (r) => done([r.status, r.headers.get("X-Tessaro-Result"), await r.text()]),
             (e) => done(String(e)),
           );`,
          project,
        );
        assert.deepEqual(answer, [
          431,
          "error",
          "The command's arguments are larger than 1 MB, so Tessaro did not read them.",
        ]);
        assert.equal(readFileSync(project, "utf8"), before);
      });
    }

    it("refuses files outside the grants with the denial text", async () => {
      const outside = await invoke(app.driver, "read_text_file", {
        path: join(films, "notes.txt"),
      });
      assert.deepEqual(outside, { ok: false, message: DENIAL });
      const newFile = await invoke(app.driver, "write_text_file", {
        path: join(films, "other.txt"),
        contents: "x",
      });
      assert.deepEqual(newFile, { ok: false, message: DENIAL });
      const outsideHome = await invoke(app.driver, "read_text_file", { path: "/etc/hostname" });
      assert.deepEqual(outsideHome, {
        ok: false,
        message: "Access denied: path is outside the home directory",
      });
      assert.equal(readFileSync(join(films, "notes.txt"), "utf8"), "not granted");
    });
  });
}
