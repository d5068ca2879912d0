// The export view in the real application: each card's export through the scripted save
// dialogs, a series stopped by a cancelled dialog, missing media turned into offline clips,
// "Download Everything" with files that cannot be written, an export folder that is gone, a new
// project's listing-only folder, and themes made from the view by the fake language model.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  renameSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { SaxesParser } from "saxes";
import {
  dialogRequests,
  invoke,
  makeSandbox,
  scriptDialog,
  startApp,
  waitFor,
  writeGrantStore,
} from "./harness.mjs";
import { fakeModel } from "./fakeModel.mjs";
import { riverProject, freshProject, floodProject, EDL_25, NARRATION } from "./exportProjects.mjs";
import { documentsFolder, fileHolds, writeProject } from "./projects.mjs";
import { keyringWrapper, startServices } from "./services.mjs";
import {
  bodyText,
  buttonXPath,
  click,
  clickButton,
  dialogXPath,
  find,
  openProjectFile,
  rereadKeyStatus,
  saveApiKey,
  nativeControls,
  screenshot,
  waitForText,
  waitGone,
} from "./views-helpers.mjs";

const KEY = `sk-ant-e2e-${randomBytes(12).toString("hex")}`;

const card = (title) => `//section[@aria-label='${title}']`;
const fileRow = (list, name) =>
  `//ul[@aria-label='${list}']/li[.//span[starts-with(normalize-space(.), '${name}')]]`;

/** Reads a file once it exists. */
async function written(path) {
  return waitFor(() => existsSync(path) && readFileSync(path, "utf8"), { what: path });
}

// CMX 3600 event lines with either label form; frames at `timebase` labels per second.
function readEdlEvents(text, timebase) {
  const frames = (label) => {
    const [h, m, s, f] = label.split(/[:;]/).map(Number);
    const dropFrame = label.includes(";");
    const nominal = ((h * 60 + m) * 60 + s) * timebase + f;
    if (!dropFrame) return nominal;
    const minutes = h * 60 + m;
    return nominal - 2 * (minutes - Math.floor(minutes / 10));
  };
  const events = [];
  for (const line of text.split("\n")) {
    const match = /^(\d{3}) {2}(.{8}) AA\/V {2}C {8}(\S+) (\S+) (\S+) (\S+)$/.exec(line);
    if (match) {
      const [sIn, sOut, rIn, rOut] = match.slice(3).map(frames);
      events.push({ reel: match[2], sIn, sOut, rIn, rOut });
    }
  }
  return events;
}

// The video clip items of a version 5 timeline: in and out frames in document order.
function roughCutClips(xml) {
  // Only video clip items have ids "clip-v…"; clip items do not nest.
  return [...xml.matchAll(/<clipitem id="clip-v\d+-(\d+)">([\s\S]*?)<\/clipitem>/g)]
    .map((m) => ({
      n: Number(m[1]),
      in: Number(/<in>(\d+)<\/in>/.exec(m[2])[1]),
      out: Number(/<out>(\d+)<\/out>/.exec(m[2])[1]),
    }))
    .sort((a, b) => a.n - b.n);
}

describe("export view", () => {
  let sandbox;
  let services;
  let model;
  let app;
  let driver;
  let docs;
  let exportsDir;
  let media;
  let riverPath;

  // Runs `action`, which must open one save dialog per queued answer, and returns the requests.
  const dialogsOf = async (answers, action) => {
    const before = dialogRequests(sandbox).length;
    for (const answer of answers) scriptDialog(sandbox, answer);
    await action();
    await waitFor(() => dialogRequests(sandbox).length >= before + answers.length, {
      what: "the dialogs",
    });
    return dialogRequests(sandbox).slice(before);
  };
  const save = (path) => ({ paths: [path] });

  async function openProject(path, name) {
    await click(driver, buttonXPath("Tessaro"), "home");
    await openProjectFile(driver, sandbox, path, name);
    await clickButton(driver, "Export", "//nav[@aria-label='Workflow steps']");
    await waitForText(
      driver,
      "Export your project as timelines, documents, or individual transcripts.",
    );
  }

  before(async () => {
    sandbox = makeSandbox();
    docs = documentsFolder(sandbox);
    exportsDir = join(docs, "Exports");
    const mediaDir = join(docs, "Media");
    const films = join(docs, "Films");
    const fresh = join(docs, "Fresh");
    for (const dir of [
      exportsDir,
      mediaDir,
      films,
      fresh,
      join(docs, "Chosen"),
      join(fresh, "out"),
    ])
      mkdirSync(dir, { recursive: true });
    media = {
      one: join(mediaDir, "Interview_01.mov"),
      two: join(mediaDir, "Interview_02.mov"),
    };
    writeFileSync(media.one, "not really a film");
    writeFileSync(media.two, "not really a film");
    riverPath = join(films, "River.tessaro");
    writeProject(riverPath, riverProject(riverPath, exportsDir, media));
    writeProject(join(fresh, "Fresh.tessaro"), freshProject(join(fresh, "Fresh.tessaro")));
    writeGrantStore(sandbox, { trees: [exportsDir, mediaDir] });

    services = await startServices(join(sandbox.root, "services"));
    model = fakeModel(services);
    model.answer("auto");
    app = await startApp(sandbox, services.env(), { wrapper: keyringWrapper(sandbox) });
    driver = app.driver;
    await saveApiKey(driver, "anthropic", KEY);
  });

  after(async () => {
    await app?.stop();
    await services?.close();
    sandbox?.cleanup();
  });

  it("shows every section of a project with a narrative, selects and themes", async () => {
    await openProject(riverPath, "River Film");
    const text = await bodyText(driver);
    for (const expected of [
      "Timeline Settings",
      "25 fps · 1920×1080",
      "AI Cut Exports",
      "3 clips across 2 sections",
      "Narration Suggestions (Text)",
      "Selects Exports (3 clips, 1 starred)",
      "Interview_01.mov (1 starred)",
      "Interview_02.mov (0 starred)",
      "Thematic Exports (2 themes)",
      "Individual Transcripts (Text)",
      "Download Everything",
      "How to Import into Premiere Pro",
      "Make sure your source media files are in the same location referenced during project setup",
    ])
      assert.ok(text.includes(expected), `shows "${expected}"`);
    await screenshot(driver, "export-sections");
    await screenshot(driver, "export-sections-lower", 900);
    await screenshot(driver, "export-sections-bottom", 2400);

    await click(driver, "//button[contains(@class,'settings-toggle')]", "the settings panel");
    await clickButton(driver, "29.97");
    await clickButton(driver, "4K");
    await waitForText(driver, "29.97 fps · 3840×2160");
    await click(driver, "//label[.//*[normalize-space(.)='Offline Clips']]//input", "offline");
    await waitForText(driver, "29.97 fps · 3840×2160 · Offline");
    await waitForText(
      driver,
      "Right-click offline clips → Link Media to reconnect your source files",
    );
    await screenshot(driver, "export-settings-open");
    assert.deepEqual(await nativeControls(driver), []);
    // Back to the rate and size the expected texts are written for; offline off again.
    await click(driver, "//label[.//*[normalize-space(.)='Offline Clips']]//input", "offline");
    await clickButton(driver, "25");
    await clickButton(driver, "1080p");
    await waitForText(driver, "25 fps · 1920×1080");
    const saved = await fileHolds(
      riverPath,
      (file) => file.settings.frameRate === 25 && file.settings.resolution.width === 1920 && file,
      "the settings",
    );
    assert.equal(saved.settings.multiTrackExport, true);
  });

  it("writes each card's file under its default name in the export folder", async () => {
    const cases = [
      ["Export EDL", card("Edit Decision List (EDL)"), "Save EDL", "River Film - Rough Cut.edl"],
      [
        "Export Narration",
        card("Narration Suggestions (Text)"),
        null,
        "River Film - Narration Suggestions.txt",
      ],
      [
        "Export Paper Edit",
        card("Paper Edit (Text)"),
        "Save Paper Edit",
        "River Film - Paper Edit.txt",
      ],
      ["Export Project Summary", card("Project Summary"), null, "River Film - Project Summary.txt"],
      [
        "Export Selects Log",
        card("Selects Log (Text)"),
        "Save Full Clip Paper Edit",
        "River Film - Selects Log.txt",
      ],
      [
        "Export Thematic Paper Edit",
        card("Thematic Paper Edit (Text)"),
        "Save Thematic Paper Edit",
        "River Film - Thematic Paper Edit.txt",
      ],
      [
        "Export Combined Timeline",
        card("Combined Interview Timeline"),
        "Save Combined Timeline",
        "River Film - Combined Segments.xml",
      ],
      [
        "Export",
        fileRow("Per-file timelines", "Interview_02.mov"),
        "Save Just Cuts",
        "Interview_02 - Segments.xml",
      ],
      [
        "Export",
        fileRow("Transcripts", "Interview_01.mov"),
        "Save Transcript",
        "Interview_01 - Transcript.txt",
      ],
    ];
    for (const [button, scope, title, name] of cases) {
      const path = join(exportsDir, name);
      const [request] = await dialogsOf([save(path)], () => clickButton(driver, button, scope));
      assert.deepEqual(
        [request.kind, request.title, request.startFolder, request.presetName],
        ["save", title, exportsDir, name],
        button,
      );
      await written(path);
    }
    assert.equal(readFileSync(join(exportsDir, "River Film - Rough Cut.edl"), "utf8"), EDL_25);
    assert.equal(
      readFileSync(join(exportsDir, "River Film - Narration Suggestions.txt"), "utf8"),
      NARRATION,
    );
    const log = readFileSync(join(exportsDir, "River Film - Selects Log.txt"), "utf8");
    assert.match(log, /^─{60}\nSELECTS LOG: River Film\n─{60}\nGenerated: .+\nTotal starred: 1\n/);
    assert.match(log, /Interview_01\.mov \(1 starred\)/);
    const selects = readFileSync(join(exportsDir, "Interview_02 - Segments.xml"), "utf8");
    assert.match(selects, /<name>Interview_02 - Segments<\/name>/);
    await waitForText(driver, "Exported Successfully");
    const listed = await driver.executeScript("return document.body.textContent");
    for (const [, , , name] of cases) assert.ok(listed.includes(join(exportsDir, name)), name);
  });

  it("stops Export All at the cancelled dialog", async () => {
    const first = join(exportsDir, "Interview_01 - Segments.xml");
    const requests = await dialogsOf([save(first), { cancel: true }], () =>
      clickButton(driver, "Export All", card("Per-File Interview Timeline")),
    );
    await written(first);
    assert.deepEqual(
      requests.map((r) => [r.title, r.presetName]),
      [
        ["Save Interview_01 - Segments", "Interview_01 - Segments.xml"],
        ["Save Interview_02 - Segments", "Interview_02 - Segments.xml"],
      ],
    );
    // No third dialog follows the cancelled one.
    const total = dialogRequests(sandbox).length;
    await new Promise((r) => setTimeout(r, 800));
    assert.equal(dialogRequests(sandbox).length, total);
    assert.equal(requests.length, 2);
  });

  it("writes the rough cut with its media, then offers offline clips when media is missing", async () => {
    const path = join(exportsDir, "River Film - Rough Cut.xml");
    const [request] = await dialogsOf([save(path)], () =>
      clickButton(driver, "Export Timeline XML"),
    );
    assert.deepEqual(
      [request.title, request.filters],
      ["Save Premiere Timeline", [{ name: "FCP XML", extensions: ["xml"] }]],
    );
    const online = await written(path);
    assert.ok(online.includes(`file://localhost${media.one}`));
    // Every event of the list takes the frames of its timeline clip, end to end from 01:00:00:00.
    const events = readEdlEvents(
      readFileSync(join(exportsDir, "River Film - Rough Cut.edl"), "utf8"),
      25,
    );
    const clips = roughCutClips(online);
    assert.equal(events.length, clips.length);
    events.forEach((event, i) => {
      assert.deepEqual([event.sIn, event.sOut], [clips[i].in, clips[i].out]);
      assert.equal(event.rOut - event.rIn, event.sOut - event.sIn);
      assert.equal(event.rIn, i === 0 ? 90000 : events[i - 1].rOut);
    });
    rmSync(path);

    rmSync(media.two);
    await clickButton(driver, "Export Timeline XML");
    const confirm = await find(driver, dialogXPath("Export as offline clips?"));
    assert.equal(
      await confirm.findElement({ css: ".dialog-description" }).getText(),
      "1 media file not found on disk. The timeline will reference offline clips that you can relink in Premiere.",
    );
    await waitForText(driver, "Missing Media Files");
    // The list clips long paths with an ellipsis on screen; the whole path is in the page.
    assert.ok(
      (
        await driver.executeScript("return document.querySelector('.warning-box').textContent")
      ).includes(media.two),
    );
    await waitForText(driver, 'Enable "Offline Clips" in settings to export without media files.');
    await screenshot(driver, "export-offline-question");
    await dialogsOf([save(path)], () =>
      clickButton(driver, "Export offline", dialogXPath("Export as offline clips?")),
    );
    // Only the missing file comes in offline; the one on disk keeps its full path.
    const offline = await written(path);
    assert.ok(offline.includes(`file://localhost${media.one}`));
    assert.ok(offline.includes("<pathurl>file:///Interview_02.mov</pathurl>"));
    assert.ok(!offline.includes("<pathurl>file:///Interview_01.mov</pathurl>"));
    assert.ok(!offline.includes(`file://localhost${media.two}`));
    writeFileSync(media.two, "back again");
  });

  it("downloads everything with slates, reporting the three files that could not be written", async () => {
    // Folders where three of the files would go.
    const blocked = [
      "River Film - Paper Edit.txt",
      "Interview_01 - AI Selects.xml",
      "Interview_02 - Transcript.txt",
    ];
    for (const name of blocked) {
      rmSync(join(exportsDir, name), { force: true });
      mkdirSync(join(exportsDir, name));
    }
    await click(
      driver,
      "//label[.//*[normalize-space(.)='Include title slates']]//input",
      "slates",
    );
    await clickButton(driver, "Download Everything");
    await waitForText(driver, "Done — 14 exported, 3 failed");
    const summary = await find(driver, dialogXPath("Exported 14, 3 failed"));
    const lines = await summary.findElements({ css: ".failure-list li" });
    const failures = await Promise.all(lines.map((l) => l.getText()));
    assert.deepEqual(
      failures.map((line) => line.slice(0, line.indexOf(":"))),
      [
        "River Film - Paper Edit.txt",
        "Interview_01 - AI Selects.xml",
        "Interview_02 - Transcript.txt",
      ],
    );
    const text = await summary.getText();
    assert.ok(text.includes("The following files could not be written:"));
    assert.ok(text.includes("Full paths and stack traces are in the developer console."));
    await screenshot(driver, "export-download-failures");
    await clickButton(driver, "OK");
    await waitGone(driver, dialogXPath("Exported 12, 3 failed"));
    await screenshot(driver, "export-after-download", 2400);

    for (const name of [
      "River Film - Rough Cut.xml",
      "River Film - Narration Suggestions.txt",
      "River Film - Project Summary.txt",
      "Interview_02 - AI Selects.xml",
      "River Film - Combined Segments.xml",
      "River Film - Thematic Sequence.xml",
      "Interview_01 - Transcript.txt",
    ])
      assert.ok(existsSync(join(exportsDir, name)), name);
    assert.equal(readFileSync(join(exportsDir, "River Film - Rough Cut.edl"), "utf8"), EDL_25);
    assert.deepEqual(readdirSync(join(exportsDir, "slates")).sort(), ["Home.png", "Water.png"]);
    const thematic = readFileSync(join(exportsDir, "River Film - Thematic Sequence.xml"), "utf8");
    assert.ok(thematic.includes(`file://localhost${join(exportsDir, "slates", "Home.png")}`));
  });

  it("asks for a folder when the export folder is gone and remembers it", async () => {
    renameSync(exportsDir, `${exportsDir}-old`);
    const chosen = join(docs, "Chosen");
    const [request] = await dialogsOf([{ paths: [chosen] }], () =>
      clickButton(driver, "Download Everything"),
    );
    assert.deepEqual([request.kind, request.title], ["open_folders", "Choose export folder"]);
    // With the cut's two caption files.
    await waitForText(driver, "Done — 17 files exported");
    assert.equal(readdirSync(chosen).filter((n) => !n.startsWith(".")).length, 18);
    await fileHolds(riverPath, (file) => file.exportFolder === chosen, "the chosen folder");
  });

  it("makes themes from the view, then writes a new project's files into the folder it asks for once", async () => {
    await rereadKeyStatus(driver);
    const freshFile = join(docs, "Fresh", "Fresh.tessaro");
    await openProject(freshFile, "Fresh");
    await waitForText(driver, "No Themes Generated");
    await clickButton(driver, "Generate Themes");
    await waitForText(driver, "Thematic Exports (2 themes)");
    assert.equal(model.requests.length, 1);
    assert.match(model.requests[0].user, /identify thematic categories/);
    const file = await fileHolds(
      freshFile,
      (saved) => saved.themeVersions?.length === 1 && saved,
      "the theme version",
    );
    assert.match(file.themeVersions[0].label, /^Claude .+ — [A-Z][a-z]{2} \d{1,2}$/);

    const out = join(docs, "Fresh", "out");
    // The folder of the opened project exists and may be listed, but new files in it are
    // refused: the first write tells, and the folder is asked for once.
    assert.deepEqual(await invoke(driver, "check_file_exists", { path: join(docs, "Fresh") }), {
      ok: true,
      value: true,
    });
    const before = dialogRequests(sandbox).length;
    scriptDialog(sandbox, { paths: [out] });
    await clickButton(driver, "Download Everything");
    await waitForText(driver, "Done — 10 files exported");
    const asked = dialogRequests(sandbox).slice(before);
    assert.deepEqual(
      asked.map((r) => [r.kind, r.title, r.startFolder]),
      [["open_folders", "Choose export folder", join(docs, "Fresh")]],
    );
    assert.equal(readdirSync(out).length, 10);
    assert.deepEqual(
      readdirSync(join(docs, "Fresh")).filter((n) => n.endsWith(".txt") || n.endsWith(".xml")),
      [],
    );
    await fileHolds(freshFile, (saved) => saved.exportFolder === out, "the granted folder");
  });

  it("writes names from elsewhere that hold line breaks and controls without breaking the files", async () => {
    const folder = join(docs, "Flood");
    mkdirSync(folder);
    const floodPath = join(folder, "Flood.tessaro");
    writeProject(floodPath, floodProject(floodPath, folder, media));
    await openProject(floodPath, "Flood");

    const edlPath = join(folder, "Flood - Rough Cut.edl");
    await dialogsOf([save(edlPath)], () =>
      clickButton(driver, "Export EDL", card("Edit Decision List (EDL)")),
    );
    const list = await written(edlPath);
    // Any line end a conform might honour.
    // eslint-disable-next-line no-control-regex -- vertical tab and form feed end lines for some
    const lines = list.split(/\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]/);
    assert.deepEqual(
      lines.filter((line) => line.startsWith("FCM:")),
      ["FCM: NON-DROP FRAME"],
    );
    assert.equal(readEdlEvents(list, 25).length, 3);
    assert.deepEqual(lines.slice(4, 6), [
      "* FROM CLIP NAME: Interview_01.mov 002  AX       AA/V  C        00:00:00:00 00:00:01:00 01:00:00:00 01:00:00:01",
      "* SPEAKER: Mara FCM: DROP FRAME",
    ]);

    const xmlPath = join(folder, "Flood - Rough Cut.xml");
    await dialogsOf([save(xmlPath)], () => clickButton(driver, "Export Timeline XML"));
    const xml = await written(xmlPath);
    const parser = new SaxesParser();
    const problems = [];
    const markers = [];
    let inName = false;
    parser.on("error", (error) => problems.push(error.message));
    parser.on("opentag", (tag) => (inName = tag.name === "name"));
    parser.on("text", (text) => inName && markers.push(text));
    parser.on("closetag", () => (inName = false));
    parser.write(xml).close();
    assert.deepEqual(problems, []);
    assert.ok(markers.includes("Opening\uFFFD\uFFFD 😀"), "the section marker's name");
  });
});
