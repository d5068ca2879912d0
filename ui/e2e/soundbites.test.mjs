// The soundbites view in the real application, with a throw-away keyring and the fake language
// model on loopback: segments on the first visit, a model run with its outline and themes,
// stars by keyboard and mouse, filters, clearing, a run failing half-way and switching runs.
// After each change the project file on disk is read back.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { loadPage, makeSandbox, startApp, waitFor, writeGrantStore } from "./harness.mjs";
import { fakeModel } from "./fakeModel.mjs";
import {
  documentsFolder,
  emptyProject,
  fileHolds,
  readProject,
  writeProject,
} from "./projects.mjs";
import { keyringWrapper, startServices } from "./services.mjs";
import {
  buttonXPath,
  click,
  clickButton,
  count,
  dialogXPath,
  find,
  projectRowXPath,
  saveApiKey,
  nativeControls,
  screenshot,
  waitForText,
} from "./views-helpers.mjs";

const FILES = ["harbour.mp4", "orchard.mov", "mill.mxf"];

const LINES = [
  "The water came up over the fields in one night. We heard it before we saw it.",
  "My father woke us at three. He had the lamp in his hand and he was very calm.",
  "We carried the seed sacks upstairs first. Nobody told us to, we just knew.",
  "By morning the yard was a lake. The dog swam to the barn roof and sat there.",
  "I still dream about the sound of it. A low roar, like a train that never passes.",
  "When it went down we found the fence posts in the next village. All of them.",
];

/** A transcript of alternating interviewer questions and subject answers. */
function transcript(index, file) {
  const id = `7d0c3a1e-0000-4000-8000-00000000000${index}`;
  const segments = [];
  let at = 1;
  LINES.forEach((line, n) => {
    segments.push({
      id: `${id}-q${n}`,
      speakerId: "spk-q",
      text: "And then?",
      startTime: at,
      endTime: at + 1.5,
      words: [],
    });
    at += 2;
    segments.push({
      id: `${id}-a${n}`,
      speakerId: "spk-a",
      text: `${file.split(".")[0]}: ${line}`,
      startTime: at,
      endTime: at + 9,
      words: [],
    });
    at += 10;
  });
  const record = {
    id,
    sourceFileName: file,
    mediaFilePath: `/media/${file}`,
    speakers: [
      { id: "spk-q", label: "A", name: "Interviewer", role: "interviewer" },
      { id: "spk-a", label: "B", name: `Witness ${index + 1}`, role: "subject" },
    ],
    segments,
    words: [],
    importMethod: "srt",
    rawText: "",
    durationSeconds: at,
    activeSoundbiteVersionIndex: 0,
  };
  // Older files may lack the list altogether; it counts as empty.
  return index === 0 ? record : { ...record, soundbiteVersions: [] };
}

describe("soundbites view", () => {
  let sandbox;
  let services;
  let model;
  let app;
  let driver;
  let path;

  const onDisk = () => readProject(path);
  const waitForDisk = (predicate, what) => fileHolds(path, predicate, what, { timeoutMs: 30000 });
  const rows = () => driver.findElements(By.css("li.soundbite-row"));
  const rowTexts = async () =>
    Promise.all(
      (await driver.findElements(By.css("li.soundbite-row .soundbite-text"))).map((e) =>
        e.getText(),
      ),
    );
  const starLabels = async () =>
    Promise.all(
      (await driver.findElements(By.css("li.soundbite-row .star-button"))).map((e) =>
        e.getAttribute("aria-label"),
      ),
    );
  const tab = (name) => `//*[@role='tab' and starts-with(normalize-space(.), '${name}')]`;
  const allBites = (project) =>
    project.transcripts.flatMap((t) => t.soundbiteVersions.flatMap((v) => v.soundbites));

  before(async () => {
    sandbox = makeSandbox();
    services = await startServices(join(sandbox.root, "services"));
    model = fakeModel(services);
    path = join(documentsFolder(sandbox, "Films"), "Flood.tessaro");
    writeProject(
      path,
      emptyProject(path, {
        name: "Flood",
        projectMode: "selects",
        transcripts: FILES.map((file, index) => transcript(index, file)),
      }),
    );
    writeGrantStore(sandbox, { projects: [path], files: [path] });
    app = await startApp(sandbox, services.env(), { wrapper: keyringWrapper(sandbox) });
    driver = app.driver;
    await saveApiKey(driver, "anthropic", "sk-e2e");
    // The page learns which keys exist when it starts.
    await loadPage(driver);
  });

  after(async () => {
    await app?.stop();
    await services?.close();
    sandbox?.cleanup();
  });

  it("lists every interview's segments on the first visit and saves them as versions", async () => {
    await click(driver, projectRowXPath("Flood"), "the Flood project");
    await waitForText(driver, "Review and star your best clips.");
    assert.equal(await (await find(driver, tab("Segments"))).getAttribute("aria-selected"), "true");
    const saved = await waitForDisk(
      (p) => p.transcripts.every((t) => t.soundbiteVersions?.length === 1) && p,
      "one segment version per transcript",
    );
    for (const t of saved.transcripts) {
      const [version] = t.soundbiteVersions;
      assert.equal(version.label, "Original Segments");
      assert.equal(version.isSegmentBased, true);
      // The interviewer's questions are left out.
      assert.equal(version.soundbites.length, LINES.length);
      assert.equal(t.activeSoundbiteVersionIndex, 0);
    }
    assert.equal((await rows()).length, FILES.length * LINES.length);
    await waitForText(driver, "18 soundbites · 0 starred · 0s");
    await screenshot(driver, "soundbites-segments");
  });

  it("runs the model with one outline, one request per transcript and themes", async () => {
    model.answer("auto");
    await click(driver, tab("AI Soundbites"));
    await screenshot(driver, "soundbites-options");
    assert.deepEqual(await nativeControls(driver), []);
    await clickButton(driver, "Generate AI Soundbites");
    await find(driver, buttonXPath("Regenerate AI Soundbites"), "the run to end");

    const kinds = model.requests.map((r) =>
      r.system.includes("develop a story outline")
        ? "outline"
        : r.system.includes("self-contained soundbites")
          ? `soundbites ${/=== TRANSCRIPT: (.*) ===/.exec(r.user)?.[1]}`
          : r.user.includes("thematic categories")
            ? "themes"
            : "other",
    );
    assert.deepEqual(kinds, ["outline", ...FILES.map((f) => `soundbites ${f}`), "themes"]);
    assert.deepEqual(
      model.requests.map((r) => r.maxTokens),
      [8192, 32768, 32768, 32768, 32768],
    );
    await waitForText(driver, "(generated)");

    const saved = await waitForDisk(
      (p) => p.transcripts.every((t) => t.soundbiteVersions.length === 2) && p.themeVersions && p,
      "a model version per transcript and a theme version",
    );
    assert.ok(saved.lastStoryOutline.centralStory);
    assert.equal(saved.themeVersions.length, 1);
    for (const t of saved.transcripts) {
      assert.equal(t.activeSoundbiteVersionIndex, 1);
      assert.equal(t.soundbiteVersions[1].label, "AI (Claude Sonnet 4.6)");
    }
    // The model's picks: a silver star and the badge.
    const labels = await starLabels();
    assert.ok(labels.includes("Confirm as your pick"));
    const silver = await driver.findElement(By.css("li.star-ai .star-button"));
    assert.equal(await silver.getCssValue("color"), "rgb(156, 163, 175)");
    assert.ok((await count(driver, "//*[normalize-space(.)='AI Pick']")) > 0);
    await screenshot(driver, "soundbites-ai");
    await screenshot(driver, "soundbites-ai-rows", 620);

    // The grouping just made: the fake model puts the questions under "Home" and the answers
    // under "Loss", so every answer listed carries "Loss" and "Home" holds none of them.
    await click(driver, tab("Segments"));
    const chips = () =>
      driver.executeScript(
        `return [...document.querySelectorAll("li.soundbite-row")].map((row) =>
           [...row.querySelectorAll(".theme-chip")].map((c) => c.textContent).join(","));`,
      );
    await waitFor(async () => (await chips()).length > 0, { what: "the segment rows" });
    const shown = await chips();
    assert.deepEqual(shown, Array(shown.length).fill("Loss"));
    await screenshot(driver, "soundbites-theme-chips", 620);
    await click(driver, "//select[@aria-label='Theme']/option[.='Home']", "the Home theme");
    await waitForText(
      driver,
      "No soundbites in “Home” on this tab. Generate Themes again, or choose another theme.",
    );
    assert.deepEqual(await chips(), []);
    await screenshot(driver, "soundbites-theme-empty", 620);
    await click(driver, "//select[@aria-label='Theme']/option[.='All themes']", "every theme");
    await waitFor(async () => (await chips()).length === shown.length, { what: "every row" });
    await click(driver, tab("AI Soundbites"));
  });

  it("stars with P and the mouse, filters to my picks and clears every star", async () => {
    const firstBefore = (await starLabels())[0];
    assert.equal(firstBefore, "Confirm as your pick");
    await driver.findElement(By.css("body")).sendKeys(Key.ARROW_DOWN, "p");
    await waitFor(async () => (await starLabels())[0] === "Unstar this clip", {
      what: "the first row to be the editor's pick",
    });
    const second = (await starLabels()).indexOf("Star this clip");
    await (await driver.findElements(By.css("li.soundbite-row .star-button")))[second].click();
    await waitFor(async () => (await starLabels())[second] === "Unstar this clip", {
      what: "the clicked row to be starred",
    });

    const picked = await waitForDisk((p) => {
      const active = p.transcripts[0].soundbiteVersions[1].soundbites;
      return active[0].userSelected && active[second].userSelected && active;
    }, "both picks in the active version");
    assert.equal(picked[0].aiSelected, true);
    // The segment versions were not touched.
    assert.ok(
      onDisk().transcripts.every((t) =>
        t.soundbiteVersions[0].soundbites.every((s) => !s.userSelected),
      ),
    );

    await clickButton(driver, "Mine (2)");
    assert.equal((await rows()).length, 2);
    await screenshot(driver, "soundbites-mine", 620);

    await clickButton(driver, "Clear");
    await clickButton(driver, "Clear all", dialogXPath("Clear all stars?"));
    await waitForDisk(
      (p) => allBites(p).every((s) => !s.aiSelected && !s.userSelected),
      "no star left",
    );
    await waitForText(driver, "0 starred");
    await clickButton(driver, "All");
  });

  it("keeps the first transcript's new version when the second one fails", async () => {
    const before = model.requests.length;
    model.answer("auto", { text: "This is not what was asked for." });
    await clickButton(driver, "Regenerate AI Soundbites");
    await waitForText(driver, "Analysis Failed");
    await waitForText(driver, `Failed to parse soundbite response for ${FILES[1]}.`);
    // The stored outline is reused: no outline request this time.
    assert.equal(model.requests.length - before, 2);
    assert.ok(
      model.requests.slice(before).every((r) => !r.system.includes("develop a story outline")),
    );
    const saved = await waitForDisk(
      (p) => p.transcripts[0].soundbiteVersions.length === 3 && p,
      "the first transcript's third version",
    );
    assert.deepEqual(
      saved.transcripts.map((t) => [t.soundbiteVersions.length, t.activeSoundbiteVersionIndex]),
      [
        [3, 2],
        [2, 1],
        [2, 1],
      ],
    );
    await screenshot(driver, "soundbites-failed");
    await clickButton(driver, "Dismiss");
  });

  it("switches every transcript to the run chosen as the active version", async () => {
    const select = await find(
      driver,
      "//select[@id=//label[normalize-space(.)='Active Version']/@for]",
    );
    const options = await select.findElements(By.css("option"));
    assert.deepEqual(await Promise.all(options.map((o) => o.getAttribute("value"))), ["2", "1"]);
    assert.equal(await select.getAttribute("value"), "2");
    await options[1].click();
    await waitForDisk(
      (p) => p.transcripts.every((t) => t.activeSoundbiteVersionIndex === 1),
      "every transcript on the first run",
    );
    const shown = await rowTexts();
    const firstRun = onDisk().transcripts[0].soundbiteVersions[1].soundbites.map(
      (s) => `“${s.text}”`,
    );
    assert.deepEqual(shown.slice(0, firstRun.length), firstRun);
  });
});
