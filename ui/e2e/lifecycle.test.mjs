// The window is the application: closing it ends every call still running (nothing lands in
// Downloads afterwards, no part or temporary file stays), an open dialog takes no worker from
// the network calls, and the view never shows anything but the interface.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { createServer } from "node:http";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  realpathSync,
  writeFileSync,
} from "node:fs";
import { dirname, join } from "node:path";
import {
  APP,
  invoke,
  makeSandbox,
  startApp,
  waitFor,
  writeGrantStore,
  START_URL,
} from "./harness.mjs";
import { documentsFolder, emptyProject, writeProject } from "./projects.mjs";
import { HOSTS, keyringWrapper, reply, stall, startServices } from "./services.mjs";
import { clickButton, dialogXPath, find, waitGone } from "./views-helpers.mjs";

const SIGN_MANIFEST =
  process.env.TESSARO_SIGN_MANIFEST ??
  join(dirname(APP), "tools", "sign-manifest", "sign-manifest");
const MANIFEST_PATH = "/tessaro/updates/latest.json";
const IMAGE_PATH = "/tessaro/releases/Tessaro.dmg";
const hang = () => new Promise(() => {});

// Sends a call without waiting for its answer; `window.__answers[tag]` records it once it comes.
async function post(driver, tag, cmd, args) {
  await driver.executeScript(
    `const [tag, message] = arguments;
     window.__answers = window.__answers || {};
     window.webkit.messageHandlers.tessaro.postMessage(message).then(
       (value) => { window.__answers[tag] = { ok: true, value }; },
       (error) => { window.__answers[tag] = { ok: false, message: String(error && error.message) }; });`,
    tag,
    JSON.stringify({ cmd, args }),
  );
}

async function answers(driver) {
  return driver.executeScript("return window.__answers || {}");
}

// Asks the shell to close the window, as "Quit and install" does; not awaited, since an
// application that ends no longer answers the driver.
function closeWindow(app) {
  app.driver
    .executeScript('window.webkit.messageHandlers.tessaroWindow.postMessage("close")')
    .catch(() => {});
}

async function expectEndsSoon(app) {
  await waitFor(() => !app.appRunning(), {
    timeoutMs: 5000,
    intervalMs: 50,
    what: "the application to end within 5 s of closing its window",
  });
}

function signManifest(secretKey, version, digest) {
  const url = `https://${HOSTS.update}${IMAGE_PATH}`;
  const document = execFileSync(
    SIGN_MANIFEST,
    ["sign", secretKey, "--version", version, "--sha256", digest, "--url", url, "--notes", "x"],
    { encoding: "utf8" },
  );
  return { url, document };
}

describe("closing the window ends the application", () => {
  it("during a stalled upload, removing the extracted audio", { timeout: 120000 }, async () => {
    const sandbox = makeSandbox();
    const services = await startServices(join(sandbox.root, "services"));
    let app;
    try {
      const films = join(sandbox.home, "Documents", "Films");
      mkdirSync(films);
      // Five minutes of sound: its WAV is far larger than what the connection buffers hold.
      const clip = join(realpathSync(films), "Interview.mov");
      execFileSync("ffmpeg", [
        ...["-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=300"],
        ...["-c:a", "aac", clip],
      ]);
      writeGrantStore(sandbox, { files: [clip], read_only: [clip] });
      const tmp = join(sandbox.root, "tmp");
      mkdirSync(tmp);
      services.route("POST", HOSTS.assemblyai, "/v2/upload", stall());
      app = await startApp(
        sandbox,
        { ...services.env(), TMPDIR: tmp },
        { wrapper: keyringWrapper(sandbox) },
      );
      assert.deepEqual(
        await invoke(app.driver, "save_api_key", { provider: "assemblyai", value: "aai-e2e" }),
        { ok: true, value: null },
      );
      await post(app.driver, "upload", "extract_and_upload", { filePath: clip });
      await waitFor(() => services.requestsTo(HOSTS.assemblyai, "/v2/upload").length === 1, {
        timeoutMs: 60000,
        what: "the upload to start",
      });
      assert.equal(readdirSync(tmp).filter((name) => name.endsWith(".wav")).length, 1);
      closeWindow(app);
      await expectEndsSoon(app);
      assert.deepEqual(readdirSync(tmp), []);
    } finally {
      await app?.stop();
      await services.close();
      sandbox.cleanup();
    }
  });

  for (const stage of ["transfer", "signature check"]) {
    it(
      `during an update download's ${stage}, leaving nothing in Downloads`,
      { timeout: 120000 },
      async () => {
        const sandbox = makeSandbox();
        const services = await startServices(join(sandbox.root, "services"));
        const downloads = join(sandbox.home, "Downloads");
        mkdirSync(downloads);
        const standIns = join(sandbox.root, "stand-ins");
        mkdirSync(standIns);
        const checking = join(sandbox.root, "codesign-started");
        let app;
        try {
          const image = randomBytes(2 * 1024 * 1024);
          const digest = createHash("sha256").update(image).digest("hex");
          if (stage === "transfer") {
            // The head and a first piece, then nothing more.
            services.route("GET", HOSTS.update, IMAGE_PATH, (_, res) => {
              res.writeHead(200, { "content-length": image.length });
              res.write(image.subarray(0, 256 * 1024));
              return hang();
            });
          } else {
            services.route("GET", HOSTS.update, IMAGE_PATH, reply(200, image));
          }
          const keygen = join(sandbox.root, "publisher");
          mkdirSync(keygen);
          const secretKey = join(keygen, "update.key");
          const publicKey = execFileSync(SIGN_MANIFEST, ["keygen", secretKey], {
            encoding: "utf8",
          }).trim();
          // A check that would take a minute.
          writeFileSync(
            join(standIns, "codesign"),
            `#!/bin/sh\ntouch '${checking}'\nsleep 60\nexit 0\n`,
          );
          chmodSync(join(standIns, "codesign"), 0o755);
          app = await startApp(
            sandbox,
            {
              ...services.env(),
              TESSARO_TEST_CODESIGN: join(standIns, "codesign"),
              TESSARO_TEST_SPCTL: join(standIns, "codesign"),
              TESSARO_TEST_UPDATE_PUBLIC_KEY: publicKey,
            },
            { wrapper: ["dbus-run-session", "--"] },
          );
          const running = (await app.driver.executeScript("return window.__TESSARO_VERSION__"))
            .split(".")
            .map(Number);
          const version = `${running[0]}.${running[1]}.${running[2] + 1}`;
          const { url, document } = signManifest(secretKey, version, digest);
          services.route("GET", HOSTS.update, MANIFEST_PATH, reply(200, document));
          const fetched = await invoke(app.driver, "fetch_update_manifest");
          assert.equal(fetched.ok, true, fetched.message);

          await post(app.driver, "download", "download_verified_dmg", {
            url,
            expectedSha256: digest,
            expectedVersion: version,
          });
          const staging = join(sandbox.appData, "updates");
          if (stage === "transfer") {
            await waitFor(
              () =>
                existsSync(staging) && readdirSync(staging).some((name) => name.endsWith(".part")),
              { what: "the part file" },
            );
          } else {
            await waitFor(() => readdirSync(sandbox.root).includes("codesign-started"), {
              what: "the signature check",
            });
          }
          closeWindow(app);
          await expectEndsSoon(app);
          assert.deepEqual(readdirSync(downloads), []);
          assert.deepEqual(readdirSync(staging), []);
        } finally {
          await app?.stop();
          await services.close();
          sandbox.cleanup();
        }
      },
    );
  }
});

describe("an open file dialog", () => {
  it(
    "takes no worker: a poll is answered while it is open and slow calls run",
    { timeout: 120000 },
    async () => {
      const sandbox = makeSandbox();
      const services = await startServices(join(sandbox.root, "services"));
      let app;
      try {
        const job = "5551722-f677-48a6-9287-39c0aafd9ac1";
        // Three key tests whose services never answer keep three workers busy.
        services.route("POST", HOSTS.anthropic, "/v1/messages", hang);
        services.route("POST", HOSTS.openai, "/v1/chat/completions", hang);
        services.route("GET", HOSTS.assemblyai, "/v2/transcript", hang);
        services.route(
          "GET",
          HOSTS.assemblyai,
          `/v2/transcript/${job}`,
          reply(200, { id: job, status: "processing" }),
        );
        // No scripted answers: the real file chooser opens and stays open.
        app = await startApp(
          sandbox,
          { ...services.env(), TESSARO_TEST_DIALOG_SCRIPT: "" },
          { wrapper: keyringWrapper(sandbox) },
        );
        const driver = app.driver;
        assert.deepEqual(
          await invoke(driver, "save_api_key", { provider: "assemblyai", value: "aai-e2e" }),
          { ok: true, value: null },
        );
        await post(driver, "dialog", "pick_open", { opts: { title: "Choose media" } });
        await post(driver, "anthropic", "test_api_key", { provider: "anthropic", key: "k" });
        await post(driver, "openai", "test_api_key", { provider: "openai", key: "k" });
        await post(driver, "assemblyai", "test_api_key", { provider: "assemblyai", key: "k" });
        await waitFor(
          () =>
            [
              [HOSTS.anthropic, "/v1/messages"],
              [HOSTS.openai, "/v1/chat/completions"],
              [HOSTS.assemblyai, "/v2/transcript"],
            ].every(([host, path]) => services.requestsTo(host, path).length === 1),
          { what: "the three slow calls" },
        );
        const poll = await invoke(driver, "assemblyai_poll_transcription", { transcriptId: job });
        assert.deepEqual(poll, { ok: true, value: { id: job, status: "processing" } });
        // The dialog and the slow calls are still waiting.
        assert.deepEqual(await answers(driver), {});

        // Closing the window ends all of them.
        closeWindow(app);
        await expectEndsSoon(app);
      } finally {
        await app?.stop();
        await services.close();
        sandbox.cleanup();
      }
    },
  );
});

describe("the main view", () => {
  let sandbox;
  let app;
  let site;
  let siteRequests = 0;
  let elsewhere;

  before(async () => {
    sandbox = makeSandbox();
    site = createServer((_, response) => {
      siteRequests += 1;
      response.writeHead(200, { "Content-Type": "text/html" });
      response.end("<!doctype html><title>Elsewhere</title><p>elsewhere</p>");
    });
    await new Promise((resolve) => site.listen(0, "127.0.0.1", resolve));
    elsewhere = `http://127.0.0.1:${/** @type {import("node:net").AddressInfo} */ (site.address()).port}/`;
    app = await startApp(sandbox);
    // State only this page holds: it is lost if anything else is loaded, even for a moment.
    await app.driver.executeScript("window.__kept = 'still here'");
  });

  after(async () => {
    await app?.stop();
    site?.closeAllConnections();
    await new Promise((resolve) => site?.close(resolve));
    sandbox?.cleanup();
  });

  async function expectInterfaceKept(what) {
    // A refused navigation leaves no trace to wait for; give an allowed one time to happen.
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(await app.driver.getCurrentUrl(), START_URL, what);
    assert.equal(await app.driver.executeScript("return window.__kept"), "still here", what);
    assert.deepEqual(await invoke(app.driver, "registry_list"), { ok: true, value: [] });
  }

  it("shows only the interface: script navigations, drops and new windows are refused", async () => {
    const documents = realpathSync(join(sandbox.home, "Documents"));
    writeFileSync(join(documents, "notes.txt"), "private notes");
    const attempts = [
      ["a script navigation to the file system", "location.href = 'file:///'"],
      [
        "a navigation to a dropped file",
        `location.assign(${JSON.stringify(`file://${documents}/notes.txt`)})`,
      ],
      ["a script navigation to a loopback page", `location.replace(${JSON.stringify(elsewhere)})`],
      [
        "a form sent to a loopback page",
        `const f = document.createElement('form'); f.method = 'GET'; f.action = ${JSON.stringify(elsewhere)}; document.body.appendChild(f); f.submit();`,
      ],
      ["a new window", `window.open(${JSON.stringify(elsewhere)}, '_blank')`],
    ];
    for (const [what, script] of attempts) {
      await app.driver.executeScript(script);
      await expectInterfaceKept(what);
    }
    assert.equal(siteRequests, 0, "the loopback page was requested");
  });

  // Starts the executable again with `args` in the folder `cwd`, where the first one runs: the
  // same user folders and session bus. Its exit status (or "still running" after 15 s, when it
  // is killed) and what it printed on stderr.
  async function launchAgain(args = [], cwd = undefined) {
    const [pid] = app.appPids();
    const environ = Object.fromEntries(
      readFileSync(`/proc/${pid}/environ`, "utf8")
        .split("\0")
        .filter(Boolean)
        .map((entry) => [entry.slice(0, entry.indexOf("=")), entry.slice(entry.indexOf("=") + 1)]),
    );
    const second = spawn(APP, args, { env: environ, cwd, stdio: ["ignore", "ignore", "pipe"] });
    let errors = "";
    second.stderr.on("data", (chunk) => (errors += chunk));
    const exit = await Promise.race([
      new Promise((resolve) => second.once("exit", (code) => resolve(code))),
      new Promise((resolve) => setTimeout(() => resolve("still running"), 15000)),
    ]);
    if (exit === "still running") second.kill("SIGKILL");
    return { exit, errors };
  }

  it(
    "brings the running window forward on a second launch, which ends at once",
    { timeout: 60000 },
    async () => {
      const [pid] = app.appPids();
      const { exit, errors } = await launchAgain();
      assert.equal(exit, 0, errors);
      assert.deepEqual(app.appPids(), [pid]);
      assert.equal(await app.driver.executeScript("return window.__kept"), "still here");
      assert.deepEqual(await invoke(app.driver, "registry_list"), { ok: true, value: [] });
    },
  );

  it(
    "opens the project a second launch names in the first window, granted and listed; a file that is no project only says so",
    { timeout: 90000 },
    async () => {
      const [pid] = app.appPids();
      const folder = documentsFolder(sandbox, "Films");
      const project = join(folder, "River Stories.tessaro");
      writeProject(project, emptyProject(project, { name: "River Stories" }));
      writeFileSync(join(folder, "notes.txt"), "{}");
      const view = () =>
        app.driver.executeScript("return window.__tessaro_store__.getState().currentView");

      // Names relative to the folder the launch started in, as a shell passes them.
      let launched = await launchAgain(["notes.txt"], folder);
      assert.equal(launched.exit, 0, launched.errors);
      const alert = await find(app.driver, dialogXPath("Open Project failed"));
      assert.match(await alert.getText(), /Not a Tessaro project file: notes\.txt/);
      assert.equal(await view(), "home");
      assert.deepEqual(await invoke(app.driver, "list_reachable_paths"), { ok: true, value: [] });
      await clickButton(app.driver, "OK");
      await waitGone(app.driver, dialogXPath("Open Project failed"));

      launched = await launchAgain(["River Stories.tessaro"], folder);
      assert.equal(launched.exit, 0, launched.errors);
      // A project without transcripts opens where its work starts.
      await waitFor(async () => (await view()) === "transcripts", {
        what: "the transcripts view of the opened project",
      });
      assert.equal(
        await app.driver.executeScript(
          "const s = window.__tessaro_store__.getState(); return s.currentProject()?.filePath",
        ),
        project,
      );
      assert.deepEqual(await invoke(app.driver, "registry_list"), { ok: true, value: [project] });
      // As Open Project grants a picked project: the file, and the top level of its folder.
      assert.deepEqual(await invoke(app.driver, "list_reachable_paths"), {
        ok: true,
        value: [
          { path: folder, kind: "folder-top-level" },
          { path: project, kind: "file" },
        ],
      });
      // Still the first window and its page: nothing was reloaded or started twice.
      assert.deepEqual(app.appPids(), [pid]);
      assert.equal(await app.driver.executeScript("return window.__kept"), "still here");
    },
  );
});

describe("a launch naming a project file", () => {
  let sandbox;
  let app;
  let project;

  before(async () => {
    sandbox = makeSandbox();
    const folder = documentsFolder(sandbox, "Films");
    project = join(folder, "Harbour.tessaro");
    writeProject(
      project,
      emptyProject(project, {
        name: "Harbour",
        projectMode: "ai-cut",
        transcripts: [],
      }),
    );
    app = await startApp(sandbox, {}, { args: [project] });
  });

  after(async () => {
    await app?.stop();
    sandbox?.cleanup();
  });

  it("starts with that project open, granted and listed", { timeout: 60000 }, async () => {
    const state = () =>
      app.driver.executeScript(
        "const s = window.__tessaro_store__.getState(); return { view: s.currentView, file: s.currentProject()?.filePath ?? null, alert: s.homeAlert };",
      );
    // Handed over before the page listened: the page takes it on its first look.
    await waitFor(async () => (await state()).file === project, {
      what: "the named project to open",
    });
    assert.deepEqual(await state(), { view: "transcripts", file: project, alert: null });
    assert.deepEqual(await invoke(app.driver, "registry_list"), { ok: true, value: [project] });
  });
});
