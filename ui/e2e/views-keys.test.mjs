// Service keys in the settings view, with a throw-away keyring and a stand-in of a model
// provider on loopback that refuses every key.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";

// WebKitWebDriver starts the application without the caller's D-Bus session, so the app is
// started through a small script that joins the throw-away session named in a file.
const launch = mkdtempSync(join(tmpdir(), "tessaro-keys-launch-"));
const busFile = join(launch, "bus-address");
const realApp =
  process.env.TESSARO_APP ?? new URL("../../build/dev/tessaro", import.meta.url).pathname;
writeFileSync(
  join(launch, "tessaro"),
  `#!/bin/sh\nDBUS_SESSION_BUS_ADDRESS=$(cat '${busFile}')\nexport DBUS_SESSION_BUS_ADDRESS\nexec '${realApp}' "$@"\n`,
);
chmodSync(join(launch, "tessaro"), 0o755);
process.env.TESSARO_APP = join(launch, "tessaro");

const { invoke, makeSandbox, startApp, waitFor } = await import("./harness.mjs");
const {
  buttonXPath,
  clickButton,
  find,
  makeAuthority,
  screenshot,
  startThrowawayKeyring,
  waitForText,
} = await import("./views-helpers.mjs");

const card = (label) => `//section[.//label[normalize-space(.)='${label}']]`;

describe("service keys in the settings view", () => {
  let sandbox;
  let keyring;
  let provider;
  let app;
  let driver;
  const requests = [];

  before(async () => {
    sandbox = makeSandbox();
    keyring = await startThrowawayKeyring(join(sandbox.root, "keyring"));
    writeFileSync(busFile, keyring.env.DBUS_SESSION_BUS_ADDRESS);
    const tls = await makeAuthority(join(sandbox.root, "tls"), "api.openai.com");
    provider = createServer(tls, (req, res) => {
      requests.push({ url: req.url, authorization: req.headers.authorization });
      req.resume();
      req.on("end", () => {
        res.writeHead(401, { "content-type": "application/json" });
        res.end('{"error":{"message":"Incorrect API key provided","code":"invalid_api_key"}}');
      });
    });
    await new Promise((resolve) => provider.listen(0, "127.0.0.1", resolve));
    app = await startApp(sandbox, {
      ...keyring.env,
      TESSARO_TEST_CONNECT_TO: `api.openai.com:443:127.0.0.1:${provider.address().port}`,
      TESSARO_TEST_CA_FILE: tls.caFile,
    });
    driver = app.driver;
    await clickButton(driver, "Settings");
  });

  after(async () => {
    await app?.stop();
    await new Promise((resolve) => (provider ? provider.close(resolve) : resolve()));
    keyring?.stop();
    sandbox?.cleanup();
    rmSync(launch, { recursive: true, force: true });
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
  });
});
