// The home, new-project and settings views in the real application: projects made, listed,
// opened, deleted and restored through the interface, with scripted native dialogs.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import {
  dialogRequests,
  invoke,
  makeSandbox,
  scriptDialog,
  startApp,
  waitFor,
  writeGrantStore,
} from "./harness.mjs";
import { emptyProject } from "./projects.mjs";
import {
  buttonXPath,
  click,
  clickButton,
  count,
  dialogXPath,
  find,
  projectRowXPath,
  screenshot,
  waitForText,
  waitGone,
} from "./views-helpers.mjs";

const FILTERS = [{ name: "Tessaro Project", extensions: ["tessaro"] }];

function lakeProject(path, name) {
  return emptyProject(path, {
    id: "6f1c2a52-4b8e-4c3a-9d55-0f2f7f1d9a10",
    name,
    createdAt: "2026-11-01T09:00:00.000Z",
    updatedAt: "2026-11-02T09:00:00.000Z",
    context: {
      description: "Fishermen of the lake\nsecond line",
      tone: "",
      targetAudience: "",
      requiredBeats: "",
      speakerProminence: "",
    },
  });
}

describe("home, new-project and settings views", () => {
  let sandbox;
  let app;
  let driver;
  let films;
  let river;
  let lake;
  let notes;

  before(async () => {
    sandbox = makeSandbox();
    films = join(sandbox.home, "Documents", "Films");
    mkdirSync(films, { recursive: true });
    river = join(films, "River.tessaro");
    lake = join(films, "Lake.tessaro");
    writeFileSync(lake, JSON.stringify(lakeProject(lake, "Lake"), null, 2));
    notes = join(sandbox.home, "Documents", "notes.txt");
    writeFileSync(notes, "notes");
    writeGrantStore(sandbox, { files: [notes] });
    app = await startApp(sandbox);
    driver = app.driver;
  });

  after(async () => {
    await app?.stop();
    sandbox?.cleanup();
  });

  it("creates a project from the home view and continues to its transcripts", async () => {
    await waitForText(driver, "No projects yet. Create one to get started.");
    await screenshot(driver, "home-empty");
    await clickButton(driver, "New Project");
    const name = await find(driver, "//input[@id='project-name']", "the name field");
    await waitFor(
      async () => (await driver.switchTo().activeElement().getAttribute("id")) === "project-name",
      {
        what: "the name field to have the focus",
      },
    );
    await click(driver, "//label[.//span[normalize-space(.)='Both']]", "mode Both");
    await name.sendKeys("River");
    await screenshot(driver, "new-project");
    scriptDialog(sandbox, { paths: [river] });
    await name.sendKeys(Key.ENTER);

    await waitForText(driver, "Add interview transcripts to your project.");
    const request = dialogRequests(sandbox).at(-1);
    assert.equal(request.kind, "save");
    assert.equal(request.presetName, "River.tessaro");
    assert.deepEqual(request.filters, FILTERS);
    await waitFor(() => existsSync(river), { what: "the project file" });
    const written = JSON.parse(readFileSync(river, "utf8"));
    assert.equal(written.name, "River");
    assert.equal(written.projectMode, "both");
    assert.equal(written.filePath, river);
    assert.equal(written.exportFolder, films);
    assert.deepEqual(await invoke(driver, "registry_list", {}), { ok: true, value: [river] });
  });

  it("lists the new project on the home view with its counts", async () => {
    await clickButton(driver, "Tessaro");
    const row = await find(driver, projectRowXPath("River"), "the River row");
    assert.match(await row.getAttribute("textContent"), /0 transcripts/);
  });

  it("adds a project through Open Project, listed once when opened twice", async () => {
    for (let i = 0; i < 2; i++) {
      scriptDialog(sandbox, { paths: [lake] });
      const before = dialogRequests(sandbox).length;
      await clickButton(driver, "Open Project");
      await waitFor(() => dialogRequests(sandbox).length > before, { what: "the open dialog" });
      await find(driver, projectRowXPath("Lake"), "the Lake row");
    }
    const request = dialogRequests(sandbox).at(-1);
    assert.equal(request.kind, "open_files");
    assert.equal(request.multiple, true);
    assert.deepEqual(request.filters, FILTERS);
    await waitFor(async () => (await invoke(driver, "registry_list", {})).value.length === 2, {
      what: "both projects registered",
    });
    assert.equal(await count(driver, projectRowXPath("Lake")), 1);
    const lakeRow = await find(driver, projectRowXPath("Lake"));
    const lakeText = await lakeRow.getAttribute("textContent");
    assert.match(lakeText, /Fishermen of the lake/);
    assert.doesNotMatch(lakeText, /second line/);
    // Opening only lists it; the home view stays.
    assert.equal(await count(driver, "//h2[normalize-space(.)='Recent Projects']"), 1);
    await screenshot(driver, "home-projects");

    // A row's date and buttons show while the keyboard is in the row, as on hover.
    const meta = `${projectRowXPath("Lake")}//*[contains(@class,'project-meta')]`;
    const opacity = async () => (await find(driver, meta)).getCssValue("opacity");
    assert.equal(await opacity(), "0");
    await driver.executeScript(
      "arguments[0].focus()",
      await find(driver, "//input[@aria-label='Select Lake']"),
    );
    await waitFor(async () => (await opacity()) === "1", { what: "the row's date on focus" });
    await find(driver, buttonXPath("Remove from list: Lake"));
    await screenshot(driver, "home-row-focused");
    await driver.executeScript("document.activeElement.blur()");
  });

  it("deletes one of two selected projects by its own button", async () => {
    await click(driver, "//input[@aria-label='Select River']", "select River");
    await click(driver, "//input[@aria-label='Select Lake']", "select Lake");
    await find(driver, buttonXPath("Delete Selected (2)"));
    await driver
      .actions()
      .move({ origin: await find(driver, projectRowXPath("River")) })
      .perform();
    await clickButton(driver, "Delete River");
    const dialog = dialogXPath('Delete "River"?');
    await find(driver, dialog, "the delete dialog");
    await screenshot(driver, "home-delete-dialog");
    await clickButton(driver, "Delete", dialog);
    await waitGone(driver, projectRowXPath("River"), "the River row");
    await find(driver, buttonXPath("Delete Selected (1)"));
    await waitFor(() => !existsSync(river), { what: "the River file to be deleted" });
    assert.ok(existsSync(lake));
    assert.deepEqual((await invoke(driver, "registry_list", {})).value, [lake]);
  });

  it("revokes a reachable path in the settings", async () => {
    await clickButton(driver, "Settings");
    const row = `//li[.//*[normalize-space(.)=${JSON.stringify(notes)}]]`;
    await find(driver, row, "the notes.txt row");
    await screenshot(driver, "settings");
    await waitForText(
      driver,
      "The last automatic update check didn't get through: Couldn't reach the update server:",
    );
    await clickButton(driver, "Revoke", row);
    const dialog = dialogXPath("Revoke Access");
    await find(driver, dialog, "the revoke dialog");
    await clickButton(driver, "Revoke", dialog);
    await waitGone(driver, dialog, "the revoke dialog");
    await waitGone(driver, row, "the notes.txt row");
    const reachable = await invoke(driver, "list_reachable_paths", {});
    assert.ok(!reachable.value.some((entry) => entry.path === notes));
    assert.ok(reachable.value.some((entry) => entry.path === lake));
  });

  it("restores a backup in place of the open project", async () => {
    await clickButton(driver, "Back");
    await click(driver, `${projectRowXPath("Lake")}//time`, "the Lake row");
    await waitForText(driver, "Add interview transcripts to your project.");
    const backup = join(films, "Lake.2026-12-01T10-00-00.narrative.tessaro.bak");
    writeFileSync(backup, JSON.stringify(lakeProject(lake, "Lake Restored"), null, 2));

    await clickButton(driver, "Settings");
    await find(
      driver,
      "//section[@aria-label='Project Backups']//button[normalize-space(.)='Restore']",
      "the backup row",
    );
    await screenshot(driver, "settings-backups", 700);
    await screenshot(driver, "settings-bottom", 5000);
    await clickButton(driver, "Restore", "//section[@aria-label='Project Backups']");
    const dialog = dialogXPath("Restore from Backup");
    await find(driver, dialog, "the restore dialog");
    await clickButton(driver, "Restore Backup", dialog);
    await waitForText(driver, "Project restored successfully.");
    await find(
      driver,
      "//*[contains(@class,'header-project') and normalize-space(.)='Lake Restored']",
      "the new name",
    );
    const onDisk = JSON.parse(readFileSync(lake, "utf8"));
    assert.equal(onDisk.name, "Lake Restored");
    assert.equal(onDisk.filePath, lake);
    assert.ok(existsSync(backup));
  });
});
