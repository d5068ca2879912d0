// Quote checks in the real application: a project on disk whose cut has one quote said nowhere
// and one clip timed 20 s before its words shows "2 of 4 quotes differ from the transcript";
// Fix timing moves that clip onto its words, the file on disk holds the new times, and Undo
// puts the old ones back (on disk too). The transcript is a real word-timed speech answer.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, startApp, waitFor } from "./harness.mjs";
import { documentsFolder, emptyProject, fileHolds, writeProject } from "./projects.mjs";
import {
  buttonXPath,
  click,
  clickButton,
  find,
  openProjectFile,
  screenshot,
  waitForText,
} from "./views-helpers.mjs";

const answer = JSON.parse(
  readFileSync(
    new URL("../../tests/fixtures/speech/transcript_completed.json", import.meta.url),
    "utf8",
  ),
);

const words = answer.words.map((w) => ({
  word: w.text,
  startTime: w.start / 1000,
  endTime: w.end / 1000,
  confidence: w.confidence,
  speakerId: "spk-1",
}));

/** The transcript's sentences as runs of words, each with its times. */
function sentences() {
  const found = [];
  let first = 0;
  words.forEach((w, i) => {
    if (!/[.?!]$/.test(w.word)) return;
    const run = words.slice(first, i + 1);
    found.push({
      text: run.map((x) => x.word).join(" "),
      startTime: run[0].startTime,
      endTime: run[run.length - 1].endTime,
      length: run.length,
    });
    first = i + 1;
  });
  return found;
}

const all = sentences();
const opening = all[0];
// A long sentence well into the interview, so 20 s earlier holds other words.
const moved = all.find((s) => s.startTime > 60 && s.length >= 12);
const closing = all.find((s) => s.startTime > 150 && s.length >= 8);

const transcript = {
  id: "tr-smoke",
  sourceFileName: "smoke.mp3",
  mediaFilePath: "",
  speakers: [{ id: "spk-1", label: "Speaker A", name: "Peter", role: "subject" }],
  segments: all.map((s, i) => ({
    id: `seg-${i}`,
    speakerId: "spk-1",
    text: s.text,
    startTime: s.startTime,
    endTime: s.endTime,
    words: words.filter((w) => w.startTime >= s.startTime && w.endTime <= s.endTime),
  })),
  words,
  importMethod: "assemblyai",
  rawText: answer.text,
  durationSeconds: answer.audio_duration,
  soundbiteVersions: [],
  activeSoundbiteVersionIndex: 0,
};

function clip(id, quoteText, startTime, endTime) {
  return {
    id,
    transcriptId: transcript.id,
    sourceFileName: transcript.sourceFileName,
    speakerName: "Peter",
    quoteText,
    startTime,
    endTime,
    rationale: "It lands.",
    durationSeconds: endTime - startTime,
    highlighted: false,
  };
}

const clips = [
  clip("c-open", opening.text, opening.startTime, opening.endTime),
  clip("c-moved", moved.text, moved.startTime - 20, moved.endTime - 20),
  // Said nowhere in the interview.
  clip(
    "c-made-up",
    "The governor ordered every school in the state to close until the smoke clears.",
    closing.startTime - 30,
    closing.startTime - 25,
  ),
  clip("c-close", closing.text, closing.startTime, closing.endTime),
];
const cut = {
  id: "nar-1",
  createdAt: "2026-12-01T09:30:00.000Z",
  sections: [
    {
      id: "s-haze",
      title: "The Haze",
      description: "What the smoke is.",
      editorialRationale: "It sets the scene.",
      clips,
      durationSeconds: clips.reduce((sum, c) => sum + c.durationSeconds, 0),
    },
  ],
  totalDurationSeconds: clips.reduce((sum, c) => sum + c.durationSeconds, 0),
  editorialSummary: "One interview about the smoke.",
  themes: [],
  modelChoice: "sonnet",
};

describe("quote checks", () => {
  let sandbox;
  let app;
  let driver;
  let path;

  /** Waits until the moved clip starts at `startTime` on disk; returns it with its section. */
  const movedOnDisk = (startTime, what) =>
    fileHolds(
      path,
      (project) => {
        const section = project.narratives[0].sections[0];
        const clip = section.clips.find((x) => x.id === "c-moved");
        return clip.startTime === startTime && { clip, section };
      },
      what,
    );
  const summary = () =>
    driver.executeScript(`return document.querySelector(".quote-summary")?.textContent ?? ""`);
  const waitSummary = (text) =>
    waitFor(async () => (await summary()) === text, { what: `summary "${text}"` });
  const row = (label) =>
    `//li[contains(@class,'clip-row') and .//button[@aria-label='Drag to reorder clip ${label}']]`;

  before(async () => {
    sandbox = makeSandbox();
    path = join(documentsFolder(sandbox, "Films"), "Smoke.tessaro");
    const project = emptyProject(path, {
      name: "Smoke",
      projectMode: "ai-cut",
      transcripts: [transcript],
      narratives: [cut],
      currentNarrativeIndex: 0,
    });
    writeProject(path, project);
    app = await startApp(sandbox);
    driver = app.driver;
  });

  after(async () => {
    await app?.stop();
    sandbox?.cleanup();
  });

  it("shows each clip's check and how many quotes differ", async () => {
    await openProjectFile(driver, sandbox, path, "Smoke");
    await waitForText(driver, "Editorial Approach");
    await waitSummary("2 of 4 quotes differ from the transcript");
    await find(
      driver,
      `${row("1.1")}//*[@role='img' and @aria-label='Quote matches the transcript']`,
    );
    await find(
      driver,
      `${row("1.4")}//*[@role='img' and @aria-label='Quote matches the transcript']`,
    );
    // The quote said nowhere offers no fix; the one said 20 s later does.
    await find(
      driver,
      buttonXPath("Quote differs from the transcript. Show the transcript's words", row("1.3")),
    );
    assert.equal(
      (
        await driver.findElements({
          xpath: `${row("1.3")}//button[starts-with(@aria-label,'Fix timing')]`,
        })
      ).length,
      0,
    );
    await screenshot(driver, "quotes-badges", 300);
    // Every play button in one column, whatever the width of the badge beside it.
    const edges = await driver.executeScript(
      `return [...document.querySelectorAll(".clip-row .play-button")]
         .map((b) => Math.round(b.getBoundingClientRect().right));`,
    );
    assert.equal(edges.length, 4);
    assert.equal(new Set(edges).size, 1, `play buttons end at ${edges}`);

    await click(
      driver,
      buttonXPath("Quote differs from the transcript. Show the transcript's words", row("1.3")),
      "the made-up quote's badge",
    );
    const detail = await find(driver, `${row("1.3")}//*[@role='note']`, "the transcript's words");
    const shown = await detail.getAttribute("textContent");
    assert.match(shown, /^Transcript at these times/);
    // The words spoken inside the clip's range are what the detail shows.
    const from = closing.startTime - 30;
    const inside = words
      .filter((w) => w.startTime >= from + 0.5 && w.endTime <= from + 4.5)
      .map((w) => w.word)
      .join(" ");
    assert.ok(inside.split(" ").length >= 5, inside);
    assert.ok(shown.includes(inside), shown);
    assert.ok(!shown.includes("governor"), shown);
    await screenshot(driver, "quotes-differing-detail", 300);
  });

  it("fixes the mistimed clip onto its words, saves it, and Undo restores the old times", async () => {
    const fix = await find(
      driver,
      `${row("1.2")}//button[starts-with(@aria-label,'Fix timing')]`,
      "Fix timing of clip 1.2",
    );
    await fix.click();
    await waitSummary("1 of 4 quotes differ from the transcript");
    await find(
      driver,
      `${row("1.2")}//*[@role='img' and @aria-label='Quote matches the transcript']`,
    );

    const saved = await movedOnDisk(moved.startTime, "the fixed times");
    assert.equal(saved.clip.endTime, moved.endTime);
    assert.equal(saved.clip.quoteText, moved.text);
    assert.ok(Math.abs(saved.clip.durationSeconds - (moved.endTime - moved.startTime)) < 1e-9);
    const total = saved.section.clips.reduce((sum, c) => sum + c.durationSeconds, 0);
    assert.ok(Math.abs(saved.section.durationSeconds - total) < 1e-9);

    await clickButton(driver, "Undo");
    await waitSummary("2 of 4 quotes differ from the transcript");
    const restored = await movedOnDisk(moved.startTime - 20, "the old times again");
    assert.equal(restored.clip.endTime, moved.endTime - 20);
  });
});
