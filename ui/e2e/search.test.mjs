// Search across every transcript in the real application: a project of two interviews, each
// with its own generated video, in which "bakery" is said in both. Ctrl+F reaches the header's
// field from the narrative view; the found lines are grouped by interview with the word marked;
// Play cuts and plays the line's range, "Add to cut" puts the line's sentence at the end of the
// focused section and the file on disk holds it, "Star" stars it in the soundbites view, and
// Enter on a result opens the reader at that line.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, realpathSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { makeSandbox, waitFor } from "./harness.mjs";
import {
  emptyProject,
  fileHolds,
  makeVideo,
  startWithPlayableProject,
  writeProject,
} from "./projects.mjs";
import { find, screenshot, waitForText } from "./views-helpers.mjs";

/** Segments of timed words, each word half a second long after the segment's start. */
function interview(id, file, mediaFilePath, subject, lines) {
  const speakers = [
    { id: `${id}-a`, label: "A", name: "Rosa", role: "interviewer" },
    { id: `${id}-b`, label: "B", name: subject, role: "subject" },
  ];
  const segments = lines.map(([speaker, text, startTime, endTime], i) => {
    const speakerId = speakers[speaker].id;
    const words = text.split(" ").map((word, k) => ({
      word,
      startTime: startTime + k * 0.5,
      endTime: startTime + k * 0.5 + 0.4,
      confidence: 0.9,
      speakerId,
    }));
    return { id: `${id}-seg-${i}`, speakerId, text, startTime, endTime, words };
  });
  return {
    id,
    sourceFileName: file,
    mediaFilePath,
    speakers,
    segments,
    words: segments.flatMap((s) => s.words),
    importMethod: "assemblyai",
    rawText: segments.map((s) => s.text).join(" "),
    durationSeconds: 12,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
  };
}

function clip(id, transcript, line) {
  const segment = transcript.segments[line];
  return {
    id,
    transcriptId: transcript.id,
    sourceFileName: transcript.sourceFileName,
    speakerName: transcript.speakers[1].name,
    quoteText: segment.text,
    startTime: segment.startTime,
    endTime: segment.endTime,
    rationale: "It opens.",
    durationSeconds: segment.endTime - segment.startTime,
    highlighted: false,
  };
}

describe("search across every transcript", () => {
  let sandbox;
  let app;
  let driver;
  let path;

  const store = (script, ...args) =>
    driver.executeScript(`const s = window.__tessaro_store__.getState(); ${script}`, ...args);
  const keys = (...sequence) =>
    driver
      .actions()
      .sendKeys(...sequence)
      .perform();
  const ctrlF = () =>
    driver.actions().keyDown(Key.CONTROL).sendKeys("f").keyUp(Key.CONTROL).perform();
  const active = () =>
    driver.executeScript(
      `const e = document.activeElement; return e.getAttribute("aria-label") ?? e.getAttribute("data-segment-id");`,
    );
  const count = () =>
    driver.executeScript(
      `return document.querySelector("[aria-label='Search results'] [role=status]")?.textContent`,
    );
  const rowXPath = (speaker, start) =>
    `//*[@aria-label='Search results']//li[starts-with(@aria-label,'${speaker} at ${start}:')]`;
  const rowButton = async (speaker, start, name) =>
    (await find(driver, rowXPath(speaker, start), `${speaker}'s result`)).findElement({
      xpath: `.//button[normalize-space(.)='${name}']`,
    });
  const media = () =>
    driver.executeScript(`const v = document.querySelector("[aria-label='Search results'] [data-testid=player-media]");
      return { time: v.currentTime + Number(v.dataset.sourceStart), paused: v.paused };`);

  before(async () => {
    sandbox = makeSandbox();
    const films = join(realpathSync(join(sandbox.home, "Documents")), "Films");
    mkdirSync(films);
    const video = (name, hz) => {
      const file = join(films, name);
      makeVideo(file, `sine=frequency=${hz}:sample_rate=48000:duration=12`);
      return file;
    };
    const anaVideo = video("ana.mp4", 440);
    const benVideo = video("ben.mp4", 660);
    const ana = interview("tr-ana", "ana.mp4", anaVideo, "Ana", [
      [0, "Where did you grow up?", 0, 3],
      [1, "Above the Bakery on Mill Street. We woke to the smell of bread.", 3, 11],
    ]);
    const ben = interview("tr-ben", "ben.mp4", benVideo, "Ben", [
      [1, "Our bakery burned in the flood year.", 1, 6],
      [1, "Nobody rebuilt it.", 6, 9],
    ]);
    path = join(films, "Mill Street.tessaro");
    const sections = [
      {
        id: "s-home",
        title: "Home",
        description: "Where they lived.",
        editorialRationale: "It starts here.",
        clips: [clip("c1", ben, 1)],
        durationSeconds: 3,
      },
      {
        id: "s-after",
        title: "After",
        description: "What was left.",
        editorialRationale: "It ends here.",
        clips: [clip("c2", ana, 0)],
        durationSeconds: 3,
      },
    ];
    writeProject(
      path,
      emptyProject(path, {
        name: "Mill Street",
        projectMode: "both",
        transcripts: [ana, ben],
        narratives: [
          {
            id: "nar-1",
            createdAt: "2026-12-01T09:30:00.000Z",
            sections,
            totalDurationSeconds: 6,
            editorialSummary: "A street and its bakery.",
            themes: [],
            modelChoice: "sonnet",
          },
        ],
        currentNarrativeIndex: 0,
      }),
    );
    app = await startWithPlayableProject(
      sandbox,
      {
        projects: [path],
        shallow: [films],
        files: [anaVideo, benVideo, path].sort(),
        stems: [join(films, "Mill Street.")],
        read_only: [anaVideo, benVideo].sort(),
      },
      "Mill Street",
    );
    driver = app.driver;
    await store(`s.setView("narrative");`);
    await waitForText(driver, "Editorial Approach");
  });

  after(async () => {
    await app?.stop();
    sandbox?.cleanup();
  });

  it("finds the line in both interviews, grouped by interview with the word marked", async () => {
    await ctrlF();
    assert.equal(await active(), "Search transcripts");
    await keys("bakery");
    await waitFor(async () => (await count()) === "2 lines in 2 interviews", {
      what: "the count of found lines",
    });
    const groups = await driver.executeScript(
      `return [...document.querySelectorAll("[aria-label='Search results'] section.search-group")].map((g) => ({
         title: g.querySelector("h3 span").textContent,
         rows: [...g.querySelectorAll("li")].map((li) => li.getAttribute("aria-label")),
         marks: [...g.querySelectorAll("mark")].map((m) => m.textContent),
       }));`,
    );
    assert.deepEqual(groups, [
      {
        title: "ana.mp4",
        rows: ["Ana at 00:00:03: Above the Bakery on Mill Street. We woke to the smell of bread."],
        marks: ["Bakery"],
      },
      {
        title: "ben.mp4",
        rows: ["Ben at 00:00:01: Our bakery burned in the flood year."],
        marks: ["bakery"],
      },
    ]);
    await screenshot(driver, "search-results");
  });

  it("plays the found line's range", async () => {
    await (await rowButton("Ben", "00:00:01", "Play")).click();
    await waitFor(
      async () => {
        const m = await media();
        return !m.paused && m.time > 1.1;
      },
      { what: "the line to play", timeoutMs: 20000 },
    );
    await waitFor(async () => (await media()).paused, {
      what: "playback to stop at the line's end",
      timeoutMs: 15000,
    });
    const end = await media();
    assert.ok(end.time >= 5.9 && end.time <= 6.25, `stopped at ${end.time}, the line ends at 6`);
  });

  it("adds the line's sentence to the end of the focused section, and the file holds it", async () => {
    await keys(Key.ESCAPE);
    await driver.executeScript(`document.activeElement.blur();`);
    // The second section takes the narrative's focus, then the search is opened again.
    await keys(Key.ARROW_DOWN, Key.ARROW_DOWN, Key.ARROW_DOWN);
    await waitFor(
      async () =>
        /02After/.test(
          await driver.executeScript(
            `return document.querySelector('[aria-current="true"]')?.textContent`,
          ),
        ),
      { what: "the second section to be focused" },
    );
    await ctrlF();
    await (await rowButton("Ana", "00:00:03", "Add to cut")).click();
    await waitForText(driver, 'Added to "After".');
    const added = await fileHolds(
      path,
      (project) => {
        const [home, afterwards] = project.narratives[0].sections;
        return home.clips.length === 1 && afterwards.clips.length === 2 && afterwards;
      },
      "the line as the last clip of the second section",
    );
    const { id, durationSeconds, ...clipOnDisk } = afterwards(added);
    assert.match(id, /^[0-9a-f-]{36}$/);
    // The sentence runs from its first word's start (3 s) to its last word's end (5.5 + 0.4 s).
    assert.deepEqual(clipOnDisk, {
      transcriptId: "tr-ana",
      sourceFileName: "ana.mp4",
      speakerName: "Ana",
      quoteText: "Above the Bakery on Mill Street.",
      startTime: 3,
      endTime: 5.9,
      rationale: "",
      highlighted: false,
    });
    assert.ok(Math.abs(durationSeconds - 2.9) < 1e-9, `clip of ${durationSeconds} s`);
    assert.ok(
      Math.abs(added.durationSeconds - 5.9) < 1e-9,
      `section of ${added.durationSeconds} s`,
    );
  });

  it("stars the line in the soundbites view, and the file holds the star", async () => {
    await keys(Key.ESCAPE);
    await store(`s.setView("soundbites");`);
    await waitForText(driver, "ben.mp4");
    await ctrlF();
    // The result offers the star once the soundbites view (its code loaded on first showing) is up.
    await (
      await find(driver, `${rowXPath("Ben", "00:00:01")}//button[normalize-space(.)='Star']`)
    ).click();
    await find(driver, `${rowXPath("Ben", "00:00:01")}//button[normalize-space(.)='Starred']`);
    await fileHolds(
      path,
      (project) => {
        const ben = project.transcripts.find((t) => t.id === "tr-ben");
        const segmentVersion = ben.soundbiteVersions.find((v) => v.isSegmentBased);
        const starred = segmentVersion?.soundbites.filter((b) => b.userSelected) ?? [];
        return starred.length === 1 && starred[0].text === "Our bakery burned in the flood year.";
      },
      "Ben's line starred",
    );
  });

  it("walks the results with the arrows and opens the reader at the line with Enter", async () => {
    await ctrlF();
    await keys(Key.ARROW_DOWN, Key.ARROW_DOWN);
    assert.equal(await active(), "Ben at 00:00:01: Our bakery burned in the flood year.");
    await keys(Key.ENTER);
    await waitFor(async () => (await store(`return s.currentView;`)) === "transcripts", {
      what: "the transcripts view",
    });
    const focusedLine = () =>
      driver.executeScript(
        `const e = document.activeElement;
         return e.closest(".transcript-reader") && e.getAttribute("data-segment-id");`,
      );
    await waitFor(async () => (await focusedLine()) === "tr-ben-seg-0", {
      what: "the line to take the focus in the reader",
    });
    await screenshot(driver, "search-read");
  });
});

function afterwards(section) {
  return section.clips[section.clips.length - 1];
}
