// The road page -> bridge -> core -> page in the real application.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { By } from "selenium-webdriver";
import {
  invoke,
  makeSandbox,
  openedUris,
  postRaw,
  startApp,
  waitFor,
  START_URL,
} from "./harness.mjs";

describe("the window and the command bridge", () => {
  let sandbox;
  let app;

  before(async () => {
    sandbox = makeSandbox();
    app = await startApp(sandbox);
  });

  after(async () => {
    await app?.stop();
    sandbox?.cleanup();
  });

  it("loads the interface from the app's own scheme", async () => {
    const url = await app.driver.getCurrentUrl();
    assert.equal(url, START_URL);
    assert.equal(await app.driver.getTitle(), "Tessaro");
    // The first page has drawn with the theme's background.
    await waitFor(async () => (await app.driver.findElements(By.css("#root *"))).length > 0, {
      what: "first page",
    });
    const background = await app.driver.executeScript(
      "return getComputedStyle(document.body).backgroundColor",
    );
    assert.equal(background, "rgb(11, 13, 18)");
    // The build's version reaches the page for the update check.
    assert.match(
      await app.driver.executeScript("return window.__TESSARO_VERSION__"),
      /^\d+\.\d+\.\d+$/,
    );
  });

  it("answers a command and refuses bad calls with the bridge's messages", async () => {
    assert.deepEqual(await invoke(app.driver, "registry_list", {}), { ok: true, value: [] });
    assert.deepEqual(await invoke(app.driver, "list_reachable_paths", {}), { ok: true, value: [] });

    const missing = await invoke(app.driver, "read_text_file", {});
    assert.equal(missing.ok, false);
    assert.match(missing.message, /"read_text_file"/);
    assert.match(missing.message, /"path"/);

    const mistyped = await invoke(app.driver, "write_text_file", { path: 7, contents: "x" });
    assert.equal(mistyped.ok, false);
    assert.match(mistyped.message, /"write_text_file".*"path"/);

    const unknown = await invoke(app.driver, "format_disk", {});
    assert.equal(unknown.ok, false);
    assert.match(unknown.message, /format_disk/);

    const badFilter = await invoke(app.driver, "pick_open", {
      opts: { filters: [{ name: "Projects" }] },
    });
    assert.equal(badFilter.ok, false);
    assert.match(badFilter.message, /"pick_open".*extensions/);

    const malformed = await postRaw(app.driver, "{not json");
    assert.equal(malformed.ok, false);
    assert.match(malformed.message, /Malformed/);
  });

  it("keeps synchronous commands answering while slow asynchronous ones are in flight", async () => {
    const result = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const post = (cmd, args) => window.webkit.messageHandlers.tessaro.postMessage(JSON.stringify({ cmd, args }));
      // A dialog that is never answered stays open on the worker pool.
      const pending = post("pick_open", { opts: null }).then(() => "answered", () => "refused");
      post("registry_list", {}).then((v) => done({ ok: true, v }), (e) => done({ ok: false, m: String(e.message) }));
    `);
    assert.deepEqual(result, { ok: true, v: [] });
  });

  it("blocks the page's own network requests by its content security policy", async () => {
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      fetch("https://example.com/").then(() => done("fetched"), (e) => done("refused: " + e.name));
    `);
    assert.match(outcome, /^refused/);
  });

  it("hands _blank and modified web links to the system opener, keeps plain ones in the view", async () => {
    const driver = app.driver;
    await driver.executeScript(`
      for (const [id, href, target] of [["ext", "https://example.org/help", "_blank"], ["plain", "#stay-here", ""]]) {
        const a = document.createElement("a");
        a.id = id; a.href = href; a.textContent = id;
        if (target) a.target = target;
        a.style.cssText = "position:fixed;top:" + (id === "ext" ? 10 : 40) + "px;left:10px;z-index:99999;background:#fff";
        document.body.appendChild(a);
      }
    `);
    await driver.findElement(By.id("ext")).click();
    await waitFor(() => openedUris(sandbox).includes("https://example.org/help"), {
      what: "opener call",
    });
    assert.equal(await driver.getCurrentUrl(), START_URL);

    await driver.findElement(By.id("plain")).click();
    await waitFor(async () => (await driver.getCurrentUrl()).endsWith("#stay-here"), {
      what: "in-view navigation",
    });
    assert.deepEqual(openedUris(sandbox), ["https://example.org/help"]);
  });

  it("does not follow a link away from the interface: the page and its channel stay", async () => {
    const driver = app.driver;
    let requested = 0;
    const site = createServer((_, response) => {
      requested += 1;
      response.writeHead(200, { "Content-Type": "text/html" });
      response.end("<!doctype html><title>Elsewhere</title><p>elsewhere</p>");
    });
    await new Promise((resolve) => site.listen(0, "127.0.0.1", () => resolve(undefined)));
    const { port } = /** @type {import("node:net").AddressInfo} */ (site.address());
    const elsewhere = `http://127.0.0.1:${port}/`;
    try {
      await driver.executeScript(
        `const a = document.createElement("a");
         a.id = "away"; a.href = arguments[0]; a.textContent = "away";
         a.style.cssText = "position:fixed;top:70px;left:10px;z-index:99999;background:#fff";
         document.body.appendChild(a);`,
        elsewhere,
      );
      const before = await driver.getCurrentUrl();
      await driver.findElement(By.id("away")).click();
      // A refused navigation leaves nothing to wait for; give a followed one time to load.
      await new Promise((r) => setTimeout(r, 1500));
      assert.equal(requested, 0);
      assert.equal(await driver.getCurrentUrl(), before);
      assert.equal(await driver.getTitle(), "Tessaro");
      assert.deepEqual(await invoke(driver, "registry_list"), { ok: true, value: [] });
    } finally {
      site.closeAllConnections();
      await new Promise((resolve) => site.close(resolve));
    }
  });
});

describe("closing the window", () => {
  it("ends the application even while a file dialog is open", { timeout: 90000 }, async () => {
    const sandbox = makeSandbox();
    // No scripted answers: the real file chooser opens.
    const app = await startApp(sandbox, { TESSARO_TEST_DIALOG_SCRIPT: "" });
    try {
      const driver = app.driver;
      await driver.executeScript(
        'window.webkit.messageHandlers.tessaro.postMessage(JSON.stringify({ cmd: "pick_open", args: { opts: {} } }))',
      );
      // The chooser is a window of the same process: give it a moment to be up.
      await new Promise((r) => setTimeout(r, 1500));
      // Not awaited: an application that hangs on the way out never answers the driver.
      driver
        .executeScript('window.webkit.messageHandlers.tessaroWindow.postMessage("close")')
        .catch(() => {});
      await waitFor(() => !app.appRunning(), { timeoutMs: 10000, what: "the application to end" });
    } finally {
      await app.stop();
      sandbox.cleanup();
    }
  });
});
