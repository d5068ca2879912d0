// The update offered at start, downloaded with progress, verified and opened, from a stand-in
// of the update host on loopback, after a damaged first download; then the application ends for
// the installation.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import { randomBytes } from "node:crypto";
import { join } from "node:path";
import { makeSandbox, openedUris, startApp, waitFor } from "./harness.mjs";
import { startUpdateServer } from "./updateServer.mjs";
import { clickButton, dialogXPath, find, screenshot, waitForText } from "./views-helpers.mjs";

describe("the update dialog", () => {
  let sandbox;
  let server;
  let app;
  let driver;
  const image = randomBytes(3 * 1024 * 1024 + 12345);

  before(async () => {
    sandbox = makeSandbox();
    mkdirSync(join(sandbox.home, "Downloads"), { recursive: true });
    server = await startUpdateServer(join(sandbox.root, "update-host"), {
      version: "99.1.0",
      image,
      notes: "Faster saves.\nNew exports.",
      corruptDownloads: 1,
    });
    app = await startApp(sandbox, server.env);
    driver = app.driver;
  });

  after(async () => {
    await app?.stop();
    await server?.close();
    sandbox?.cleanup();
  });

  it("offers the newer version from the header, retries a damaged download and installs it", async () => {
    await clickButton(driver, "Update available");
    const offer = dialogXPath("Update available — v99.1.0");
    const dialog = await find(driver, offer, "the update offer");
    assert.match(await dialog.getText(), /Faster saves\.\nNew exports\./);
    await screenshot(driver, "update-offer");

    // Record what the core pushes to the page, ahead of the page's own handler.
    await driver.executeScript(`
      const deliver = window.__tessaro_event__;
      window.__seen = [];
      window.__tessaro_event__ = (name, payload) => {
        window.__seen.push({ name, payload });
        return deliver(name, payload);
      };`);
    const downloaded = join(sandbox.home, "Downloads", "Tessaro_99.1.0.dmg");

    // The first image arrives damaged: refused, nothing reaches Downloads, and the editor can
    // try again from the failure.
    await clickButton(driver, "Install now", offer);
    const failed = await find(driver, dialogXPath("Update failed"), "the failure");
    assert.match(
      await failed.getText(),
      /Integrity check failed: downloaded file hash did not match manifest/,
    );
    assert.ok(!existsSync(downloaded));
    assert.equal(server.signingCalls().length, 0);
    assert.deepEqual(openedUris(sandbox), []);
    await driver.executeScript("window.__seen = []");
    await clickButton(driver, "Try again", dialogXPath("Update failed"));
    await waitForText(driver, "Download complete");
    const done = await find(driver, dialogXPath("Download complete"));
    assert.match(await done.getText(), /The DMG has been downloaded and opened\./);
    await screenshot(driver, "update-done");

    assert.ok(existsSync(downloaded));
    assert.ok(readFileSync(downloaded).equals(image));
    assert.equal(server.signingCalls().length, 3);
    await waitFor(() => openedUris(sandbox).some((uri) => uri.includes("Tessaro_99.1.0.dmg")), {
      what: "the image handed to the system",
    });
    // Progress reached the page piece by piece, ending at the whole image.
    const seen = await driver.executeScript("return window.__seen");
    assert.ok(seen.length > 1);
    assert.ok(
      seen.every(
        ({ name, payload }) => name === "update://progress" && payload.total === image.length,
      ),
    );
    const amounts = seen.map(({ payload }) => payload.downloaded);
    assert.deepEqual(
      [...amounts].sort((a, b) => a - b),
      amounts,
    );
    assert.equal(amounts.at(-1), image.length);

    // "Quit and install" ends the application, although the driver's blank page is in the
    // view's history (a script's window.close() would be refused for that).
    assert.ok(app.appRunning());
    // The window may go before the driver has answered the click itself.
    await clickButton(driver, "Quit and install", dialogXPath("Download complete")).catch(() => {});
    await waitFor(() => !app.appRunning(), { timeoutMs: 10000, what: "the application to end" });
  });
});

// Without the code-signing tools (a plain Linux build) the newer version is still announced,
// but no download is offered: there would be nothing to hand the image to.
describe("the update dialog of a build that cannot install updates", () => {
  let sandbox;
  let server;
  let app;

  before(async () => {
    sandbox = makeSandbox();
    mkdirSync(join(sandbox.home, "Downloads"), { recursive: true });
    server = await startUpdateServer(join(sandbox.root, "update-host"), {
      version: "99.1.0",
      image: randomBytes(1024),
      notes: "Faster saves.",
      corruptDownloads: 0,
    });
    const env = { ...server.env };
    delete env.TESSARO_TEST_CODESIGN;
    delete env.TESSARO_TEST_SPCTL;
    app = await startApp(sandbox, env);
  });

  after(async () => {
    await app?.stop();
    await server?.close();
    sandbox?.cleanup();
  });

  it("announces the newer version and says how this build is updated", async () => {
    const { driver } = app;
    await clickButton(driver, "Update available");
    const offer = dialogXPath("Update available — v99.1.0");
    await waitForText(driver, "This build of Tessaro can't install updates itself.");
    const text = await (await find(driver, offer, "the update offer")).getText();
    assert.match(text, /Faster saves\./);
    assert.match(
      text,
      /Install the new version the same way you installed this one \(for example with your system's package manager\), then start Tessaro again\./,
    );
    assert.doesNotMatch(text, /Install now/);
    await screenshot(driver, "update-offer-no-handoff");
    await clickButton(driver, "Close", offer);
    assert.deepEqual(readdirSync(join(sandbox.home, "Downloads")), []);
    assert.equal(server.signingCalls().length, 0);
  });
});
