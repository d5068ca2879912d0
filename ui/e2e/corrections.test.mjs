// Corrections in the real application: an interview on disk whose speech answer heard "bakry"
// where the subject said "bakery", and a cut quoting the line as said. The quote check flags
// the clip; one word corrected in the transcript reader keeps its timing, is saved, marks the
// card, makes the clip's quote match and is what the exported transcript text says. Ctrl+Z in
// the reader takes it back, on disk too.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { dialogRequests, makeSandbox, scriptDialog, startApp, waitFor } from "./harness.mjs";
import { documentsFolder, emptyProject, fileHolds, writeProject } from "./projects.mjs";
import {
  bodyText,
  buttonXPath,
  click,
  clickButton,
  find,
  openProjectFile,
  screenshot,
  waitForText,
} from "./views-helpers.mjs";

const word = (text, startTime, endTime) => ({
  word: text,
  startTime,
  endTime,
  confidence: 0.82,
  speakerId: "spk-1",
});
const heard = [
  word("I", 12, 12.2),
  word("grew", 12.2, 12.5),
  word("up", 12.5, 12.7),
  word("above", 12.7, 13.1),
  word("Rosa's", 13.1, 13.6),
  word("bakry", 13.6, 14.2),
  word("on", 14.2, 14.4),
  word("Main", 14.4, 14.8),
  word("Street.", 14.8, 15.4),
];
const morning = [
  word("Every", 18, 18.4),
  word("morning", 18.4, 18.9),
  word("smelled", 18.9, 19.4),
  word("of", 19.4, 19.6),
  word("bread.", 19.6, 20.3),
];
const segments = [
  {
    id: "seg-grew",
    speakerId: "spk-1",
    text: "I grew up above Rosa's bakry on Main Street.",
    startTime: 12,
    endTime: 16,
    words: heard,
  },
  {
    id: "seg-morning",
    speakerId: "spk-1",
    text: "Every morning smelled of bread.",
    startTime: 18,
    endTime: 21,
    words: morning,
  },
];
const transcript = {
  id: "tr-bakery",
  sourceFileName: "bakery.mov",
  mediaFilePath: "",
  speakers: [{ id: "spk-1", label: "A", name: "Peter", role: "subject" }],
  segments,
  words: [...heard, ...morning],
  importMethod: "assemblyai",
  rawText: segments.map((s) => s.text).join(" "),
  durationSeconds: 95,
  soundbiteVersions: [],
  activeSoundbiteVersionIndex: 0,
};
const clip = {
  id: "c-grew",
  transcriptId: transcript.id,
  sourceFileName: transcript.sourceFileName,
  speakerName: "Peter",
  quoteText: "I grew up above Rosa's bakery on Main Street.",
  startTime: 12,
  endTime: 16,
  rationale: "Where it starts.",
  durationSeconds: 4,
  highlighted: false,
};
const cut = {
  id: "nar-1",
  createdAt: "2026-12-01T09:30:00.000Z",
  sections: [
    {
      id: "s-home",
      title: "Home",
      description: "Where he grew up.",
      editorialRationale: "It opens the film.",
      clips: [clip],
      durationSeconds: 4,
    },
  ],
  totalDurationSeconds: 4,
  editorialSummary: "One interview about a bakery.",
  themes: [],
  modelChoice: "sonnet",
};

// Written by hand from the transcript text's layout.
const CORRECTED_TEXT = [
  "TRANSCRIPT: bakery.mov",
  "Duration: 1:35",
  "Speakers: Peter (subject)",
  "Import method: assemblyai",
  "",
  "─".repeat(60),
  "",
  "[12s - 16s] Peter:",
  "I grew up above Rosa's bakery on Main Street.",
  "",
  "[18s - 21s] Peter:",
  "Every morning smelled of bread.",
  "",
].join("\n");

describe("transcript corrections", () => {
  let sandbox;
  let app;
  let driver;
  let path;
  let films;

  const steps = "//nav[@aria-label='Workflow steps']";
  const clipRow = `//li[contains(@class,'clip-row') and .//button[@aria-label='Drag to reorder clip 1.1']]`;
  const card = `//li[contains(@class,'transcript-card') and .//*[normalize-space(.)='bakery.mov']]`;
  const field = "//textarea[@aria-label='Corrected text of segment at 00:00:12']";
  // Selects the field's text and types over it, as an editor fixing a line would.
  const typeOver = async (box, text) => {
    await driver.executeScript("arguments[0].select()", box);
    await box.sendKeys(text);
  };
  const onDisk = (check, what) =>
    fileHolds(path, (file) => check(file.transcripts[0]) && file.transcripts[0], what);

  before(async () => {
    sandbox = makeSandbox();
    films = documentsFolder(sandbox, "Films");
    path = join(films, "Bakery.tessaro");
    writeProject(
      path,
      emptyProject(path, {
        name: "Bakery",
        projectMode: "ai-cut",
        transcripts: [transcript],
        narratives: [cut],
        currentNarrativeIndex: 0,
      }),
    );
    app = await startApp(sandbox);
    driver = app.driver;
  });

  after(async () => {
    await app?.stop();
    sandbox?.cleanup();
  });

  it("flags the clip whose quote the speech service misheard", async () => {
    await openProjectFile(driver, sandbox, path, "Bakery");
    await waitForText(driver, "Editorial Approach");
    await find(
      driver,
      buttonXPath("Quote differs from the transcript. Show the transcript's words", clipRow),
    );
  });

  it("corrects one word in the reader, keeping its timing, and saves it", async () => {
    await clickButton(driver, "Transcripts", steps);
    await clickButton(driver, "Read transcript of bakery.mov");
    await clickButton(driver, "Correct segment at 00:00:12");
    const box = await find(driver, field, "the correction field");
    assert.equal(await box.getAttribute("value"), segments[0].text);
    await typeOver(box, "I grew up above Rosa's bakery on Main Street.");
    await screenshot(driver, "corrections-reader-editing");
    await box.sendKeys(Key.ENTER);

    const saved = await onDisk(
      (t) => t.segments[0].text === "I grew up above Rosa's bakery on Main Street.",
      "the corrected segment",
    );
    assert.deepEqual(saved.segments[0], {
      ...segments[0],
      text: "I grew up above Rosa's bakery on Main Street.",
      words: heard.map((w) => (w.word === "bakry" ? { ...w, word: "bakery", confidence: 1 } : w)),
      corrected: true,
    });
    assert.deepEqual(saved.segments[1], segments[1]);
    assert.deepEqual(
      saved.words.map((w) => w.word),
      [...heard, ...morning].map((w) => (w.word === "bakry" ? "bakery" : w.word)),
    );
    const cardText = await (await find(driver, card, "the card")).getText();
    assert.match(cardText, /Corrected/);
    await screenshot(driver, "corrections-reader-corrected");
  });

  it("exports the transcript text with the corrected words", async () => {
    await clickButton(driver, "Export", steps);
    await waitForText(
      driver,
      "Export your project as timelines, documents, or individual transcripts.",
    );
    const target = join(films, "bakery - Transcript.txt");
    const before = dialogRequests(sandbox).length;
    scriptDialog(sandbox, { paths: [target] });
    await clickButton(
      driver,
      "Export",
      `//ul[@aria-label='Transcripts']/li[.//span[starts-with(normalize-space(.), 'bakery.mov')]]`,
    );
    await waitFor(() => dialogRequests(sandbox).length > before, { what: "the save dialog" });
    const text = await waitFor(() => existsSync(target) && readFileSync(target, "utf8"), {
      what: target,
    });
    assert.equal(text, CORRECTED_TEXT);
  });

  it("checks the clip's quote against the corrected words", async () => {
    await clickButton(driver, "Narrative", steps);
    await waitForText(driver, "Editorial Approach");
    await find(
      driver,
      `${clipRow}//*[@role='img' and @aria-label='Quote matches the transcript']`,
      "the matching quote",
    );
    assert.doesNotMatch(await bodyText(driver), /quotes? differs? from the transcript/);
  });

  it("takes the correction back with Ctrl+Z in the reader", async () => {
    await clickButton(driver, "Transcripts", steps);
    await clickButton(driver, "Read transcript of bakery.mov");
    const row = await find(
      driver,
      "//li[contains(@class,'reader-segment') and starts-with(@aria-label,'Peter at 00:00:12')]",
      "the corrected row",
    );
    // The reader opened afresh has no history of its own yet: Undo waits for a correction.
    assert.equal(await (await find(driver, buttonXPath("Undo"))).isEnabled(), false);
    await click(driver, buttonXPath("Correct segment at 00:00:18"), "correct the second line");
    const box = await find(
      driver,
      "//textarea[@aria-label='Corrected text of segment at 00:00:18']",
    );
    await typeOver(box, "Every morning smelled of fresh bread.");
    await box.sendKeys(Key.ENTER);
    const corrected = await onDisk(
      (t) => t.segments[1].text === "Every morning smelled of fresh bread.",
      "the second correction",
    );
    // "fresh" fills the gap between "of" and "bread." (none: they touch).
    assert.deepEqual(
      corrected.segments[1].words.map((w) => [w.word, w.startTime, w.endTime]),
      [
        ["Every", 18, 18.4],
        ["morning", 18.4, 18.9],
        ["smelled", 18.9, 19.4],
        ["of", 19.4, 19.6],
        ["fresh", 19.6, 19.6],
        ["bread.", 19.6, 20.3],
      ],
    );
    await row.click();
    await driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    const undone = await onDisk((t) => t.segments[1].text === segments[1].text, "the undo");
    assert.deepEqual(undone.segments[1], segments[1]);
    assert.equal(undone.segments[0].corrected, true);
    await waitForText(driver, "Correction undone.");
  });
});
