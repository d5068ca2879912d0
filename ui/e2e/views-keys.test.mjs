// Service keys in the settings view, with a throw-away keyring and a stand-in of a model
// provider on loopback that refuses every key.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { invoke, makeSandbox, startApp, waitFor } from "./harness.mjs";
import { HOSTS, keyringWrapper, startServices } from "./services.mjs";
import { buttonXPath, clickButton, find, screenshot, waitForText } from "./views-helpers.mjs";

const card = (label) => `//section[.//label[normalize-space(.)='${label}']]`;

describe("service keys in the settings view", () => {
  let sandbox;
  let services;
  let app;
  let driver;
  const requests = [];

  before(async () => {
    sandbox = makeSandbox();
    services = await startServices(join(sandbox.root, "services"));
    services.route("POST", HOSTS.openai, "/v1/chat/completions", (request) => {
      requests.push({ url: request.path, authorization: request.headers.authorization });
      return {
        status: 401,
        body: { error: { message: "Incorrect API key provided", code: "invalid_api_key" } },
      };
    });
    app = await startApp(sandbox, services.env(), { wrapper: keyringWrapper(sandbox) });
    driver = app.driver;
    await clickButton(driver, "Settings");
  });

  after(async () => {
    await app?.stop();
    await services?.close();
    sandbox?.cleanup();
  });

  it("explains a key the provider refuses", async () => {
    const field = await find(driver, "//input[@id='openai-key']", "the OpenAI field");
    await field.sendKeys("sk-wrong");
    await clickButton(driver, "Test", card("OpenAI API Key"));
    await find(driver, buttonXPath("Failed", card("OpenAI API Key")), "the Failed state");
    await waitForText(driver, "Invalid API key — check the value and try again.");
    assert.deepEqual(requests, [{ url: "/v1/chat/completions", authorization: "Bearer sk-wrong" }]);
    await screenshot(driver, "settings-key-failed");
  });

  it("writes the failed test to the log in the state folder, without the key, and opens its folder", async () => {
    // The core's failure and the page's diagnostic both land; the typed key in neither.
    const logged = () => (existsSync(sandbox.logFile) ? readFileSync(sandbox.logFile, "utf8") : "");
    await waitFor(async () => logged().includes("[openai] API test failed"), {
      what: "the page's diagnostic in the log",
    });
    const log = logged();
    assert.match(log, /\[test_api_key\] OpenAI error \(401 Unauthorized\)/);
    assert.match(log, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ \[app\] Tessaro .* started$/m);
    assert.ok(!log.includes("sk-wrong"), "the typed key reached the log");

    await screenshot(driver, "settings-about-log", 100000);
    await clickButton(driver, "Open log folder");
    await waitFor(async () => existsSync(sandbox.openerLog), { what: "the folder handed over" });
    assert.equal(
      readFileSync(sandbox.openerLog, "utf8").trim(),
      `file://${join(sandbox.home, ".local", "state", "com.tessaro.editor", "logs")}`,
    );
  });

  it("saves keys to the key store, empties the fields and shows them as stored", async () => {
    const anthropic = await find(driver, "//input[@id='anthropic-key']");
    await anthropic.sendKeys("sk-ant-e2e-key");
    await clickButton(driver, "Save API Keys");
    await find(driver, buttonXPath("Saved to Keychain"), "the saved state");
    await waitFor(async () => (await anthropic.getAttribute("value")) === "", {
      what: "the fields emptied",
    });
    assert.equal(await (await find(driver, "//input[@id='openai-key']")).getAttribute("value"), "");
    assert.equal(
      await anthropic.getAttribute("placeholder"),
      "•••••••• saved — enter a new key to replace",
    );
    assert.equal(
      await (await find(driver, "//input[@id='google-key']")).getAttribute("placeholder"),
      "AIza…",
    );
    assert.deepEqual(await invoke(driver, "get_api_key_status", {}), {
      ok: true,
      value: { anthropic: true, google: false, openai: true, assemblyai: false },
    });
    await clickButton(driver, "Check Keychain");
    await find(driver, buttonXPath("Keys Loaded"), "the check's answer");

    // Only the speech key entered: it alone is added, and all four fields are empty after.
    const speech = await find(driver, "//input[@id='assembly-key']");
    await speech.sendKeys("aai-e2e-key");
    await clickButton(driver, "Save API Keys");
    await waitFor(async () => (await speech.getAttribute("value")) === "", {
      what: "the speech field emptied",
    });
    for (const id of ["anthropic-key", "google-key", "openai-key", "assembly-key"]) {
      assert.equal(await (await find(driver, `//input[@id='${id}']`)).getAttribute("value"), "");
    }
    assert.deepEqual(await invoke(driver, "get_api_key_status", {}), {
      ok: true,
      value: { anthropic: true, google: false, openai: true, assemblyai: true },
    });
  });
});
