// Playback in the real application: a generated H.264/AAC video whose tone steps up every two
// seconds, one segment of it played from the transcript reader (the core cuts the segment, the
// element plays the cut from a blob address; its time mapped to the file's runs from the
// segment's start and stops at its end), a first press played while its cut is written (fed to
// the page's MediaSource), a sound file's too, presses served from the cuts the core keeps and
// makes ahead, and a media file the editor never granted, refused with the core's message.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, waitFor } from "./harness.mjs";
import { emptyProject, makeVideo, startWithPlayableProject } from "./projects.mjs";
import { find, screenshot, waitForText } from "./views-helpers.mjs";

const DENIED =
  "Tessaro can only reach files you have opened or saved from inside it. Use Open or Save to choose this file and it will work.";

function word(text, startTime, endTime) {
  return { word: text, startTime, endTime, confidence: 0.9, speakerId: "spk-ana" };
}

/** A transcript of six two-second segments, one per tone step. */
function transcript(id, mediaFilePath) {
  const segments = [0, 1, 2, 3, 4, 5].map((i) => {
    const words = [
      word("Tone", i * 2 + 0.2, i * 2 + 0.8),
      word(`number ${i + 1}.`, i * 2 + 1, i * 2 + 1.8),
    ];
    return {
      id: `${id}-seg-${i + 1}`,
      speakerId: "spk-ana",
      text: `Tone number ${i + 1}.`,
      startTime: i * 2,
      endTime: i * 2 + 2,
      words,
    };
  });
  return {
    id,
    sourceFileName: mediaFilePath.split("/").at(-1),
    mediaFilePath,
    speakers: [{ id: "spk-ana", label: "Speaker A", name: "Ana", role: "subject" }],
    segments,
    words: segments.flatMap((s) => s.words),
    importMethod: "assemblyai",
    rawText: segments.map((s) => s.text).join(" "),
    durationSeconds: 12,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
  };
}

const readerRowXPath = (text) =>
  `//li[contains(@class,'reader-segment') and .//*[contains(@class,'reader-text') and normalize-space(.)='${text}']]`;

describe("playback", () => {
  let sandbox;
  let app;
  let driver;
  let video;
  let outside;
  let voice;
  const pageLines = async (part) =>
    (await driver.executeScript("return window.__debugLines;")).filter((line) =>
      line.includes(part),
    ).length;
  const logLines = (part) =>
    readFileSync(sandbox.logFile, "utf8")
      .split("\n")
      .filter((line) => line.includes(part)).length;

  const store = (script, ...args) =>
    driver.executeScript(`const s = window.__tessaro_store__.getState(); ${script}`, ...args);
  // The element plays the cut of the range, so its time runs from 0: "time" is the file's.
  const media = () =>
    // The view's player, not the header search's own (which stays hidden here).
    driver.executeScript(`const v = [...document.querySelectorAll("[data-testid=player-media]")]
        .find((e) => !e.closest("[aria-label='Search results']"));
      return { time: v.currentTime + Number(v.dataset.sourceStart), paused: v.paused,
        width: v.videoWidth, error: v.error && v.error.code, src: v.currentSrc };`);

  // The view's player playing past `time` (source seconds).
  const playingPast = (time, what) =>
    waitFor(
      async () => {
        const m = await media();
        return !m.paused && m.time > time;
      },
      { what, timeoutMs: 15000 },
    );
  // The reader of a listed transcript, and the play button of one of its segments, each
  // scrolled into view first.
  const openReader = async (fileName) => {
    const read = await find(driver, `//button[@aria-label='Read transcript of ${fileName}']`);
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' });", read);
    await read.click();
  };
  const pressSegment = async (text) => {
    const row = await find(driver, readerRowXPath(text));
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' });", row);
    await (
      await row.findElement({ xpath: ".//button[contains(@aria-label,'Play segment')]" })
    ).click();
  };

  before(async () => {
    sandbox = makeSandbox();
    const films = join(realpathSync(join(sandbox.home, "Documents")), "Films");
    mkdirSync(films);
    video = join(films, "Ana interview.mp4");
    outside = join(films, "B-roll never picked.mp4");
    // 12 s: 440 Hz for two seconds, then 550, 660, ... (the tone step tells a segment apart).
    const tones = "aevalsrc=sin(2*PI*(440+110*floor(t/2))*t):s=48000:d=12";
    makeVideo(video, tones);
    makeVideo(outside, tones, { faststart: false });
    voice = join(films, "Ana voice.m4a");
    // Five minutes (the tones, then one tone at a low rate): long enough to be dropped while cut.
    execFileSync("ffmpeg", [
      ...["-v", "error", "-y", "-f", "lavfi", "-i", `${tones},aresample=8000`],
      ...["-f", "lavfi", "-i", "sine=f=300:r=8000:d=288"],
      ...["-filter_complex", "[0:a][1:a]concat=n=2:v=0:a=1", "-c:a", "aac", voice],
    ]);

    const projectPath = join(films, "Harbour.tessaro");
    const project = emptyProject(projectPath, {
      name: "Harbour",
      projectMode: "ai-cut",
      transcripts: [
        transcript("t-ana", video),
        transcript("t-broll", outside),
        transcript("t-voice", voice),
      ],
    });
    writeFileSync(projectPath, JSON.stringify(project, null, 2));
    app = await startWithPlayableProject(
      sandbox,
      {
        projects: [projectPath],
        shallow: [films],
        files: [video, voice, projectPath].sort(),
        stems: [join(films, "Harbour.")],
        read_only: [video, voice].sort(),
      },
      "Harbour",
    );
    driver = app.driver;
    // The page's own diagnostics go to the app's standard output; the tests read them here.
    await driver.executeScript(`window.__debugLines = [];
      const debug = console.debug.bind(console);
      console.debug = (...parts) => { window.__debugLines.push(parts.join(" ")); debug(...parts); };`);
    await store(`s.setView("transcripts");`);
    await waitForText(driver, "Add interview transcripts to your project.");
  });

  after(async () => {
    await app?.stop();
    sandbox?.cleanup();
  });

  it("plays exactly one segment of a granted video from the transcript reader", async () => {
    await (
      await find(driver, `//button[@aria-label='Read transcript of Ana interview.mp4']`)
    ).click();
    const row = await find(driver, readerRowXPath("Tone number 3."));
    await (
      await row.findElement({ xpath: ".//button[contains(@aria-label,'Play segment')]" })
    ).click();

    // Segment 3 runs from 4 s to 6 s of the file.
    await playingPast(4.1, "playback to start in the segment");
    const first = await media();
    assert.ok(first.time >= 4 && first.time < 6, `time ${first.time} inside the segment`);
    assert.ok(first.width > 0, "the video's picture is shown");
    assert.ok(first.src.startsWith("blob:"), `played from ${first.src}`);
    // Its first press: played while the core cut it, the pieces fed to a MediaSource.
    assert.equal(logLines("[media] preview streamed: 4.000 to 6.000 s"), 1);
    assert.equal(logLines("[media] preview served from the cache: 4.000 to 6.000 s"), 0);
    assert.equal(
      await pageLines(
        `[media] playing the cut as it arrives: video/mp4; codecs="avc1.42c00c, mp4a.40.2"`,
      ),
      1,
    );
    await screenshot(driver, "player-panel-video");
    await waitFor(async () => (await media()).time > first.time + 0.3, {
      what: "the time to advance",
    });
    await waitFor(async () => (await media()).paused, {
      what: "playback to stop",
      timeoutMs: 10000,
    });
    const end = await media();
    assert.ok(end.time >= 5.9 && end.time <= 6.25, `stopped at ${end.time}, the segment ends at 6`);
    // It stays stopped: nothing of the next segment is played.
    await new Promise((r) => setTimeout(r, 500));
    assert.equal((await media()).time, end.time);
    assert.equal(await row.getAttribute("aria-label"), "Ana at 00:00:04: Tone number 3.");
  });

  it("plays and pauses the focused row with Space", async () => {
    const row = await find(driver, readerRowXPath("Tone number 5."));
    await driver.executeScript("arguments[0].focus();", row);
    await row.sendKeys(" ");
    await playingPast(8.05, "Space to play segment 5");
    await row.sendKeys(" ");
    await waitFor(async () => (await media()).paused, { what: "Space to pause" });
    const paused = await media();
    assert.ok(paused.time >= 8 && paused.time < 10, `paused at ${paused.time}`);
  });

  it("plays a second press and a neighbour's first press from kept cuts, from their first frame", async () => {
    const served = (range) =>
      readFileSync(sandbox.logFile, "utf8")
        .split("\n")
        .filter((line) => line.includes(`[media] preview served from the cache: ${range}`)).length;
    const playsFrom = async (start, what) => {
      await waitFor(
        async () => {
          const m = await media();
          return !m.paused && m.time >= start;
        },
        { what, timeoutMs: 15000 },
      );
      const m = await media();
      assert.ok(
        m.time >= start && m.time < start + 2,
        `time ${m.time} inside ${start}..${start + 2}`,
      );
      assert.ok(m.width > 0, "the picture is shown");
    };

    // Segment 3 (4 s to 6 s) was cut for its first press above.
    const before = served("4.000 to 6.000 s");
    await pressSegment("Tone number 3.");
    await playsFrom(4, "segment 3 to play again");
    assert.equal(served("4.000 to 6.000 s"), before + 1);

    // A row taking the focus has its next row's range cut ahead: that row's first press
    // plays the kept cut.
    const first = await find(driver, readerRowXPath("Tone number 1."));
    await driver.executeScript("arguments[0].focus();", first);
    await waitFor(
      () =>
        readFileSync(sandbox.logFile, "utf8").includes(
          "[media] preview cut ahead: 2.000 to 4.000 s",
        ),
      { what: "segment 2 to be cut ahead", timeoutMs: 15000 },
    );
    assert.equal(served("2.000 to 4.000 s"), 0);
    await pressSegment("Tone number 2.");
    await playsFrom(2, "segment 2 to play");
    assert.equal(served("2.000 to 4.000 s"), 1);
  });

  it("scrolls the row it plays clear of the docked player", async () => {
    await (await find(driver, "//button[@aria-label='Close player']")).click();
    const row = await find(driver, readerRowXPath("Tone number 6."));
    // The row at the very bottom of the view, where the player docks.
    await driver.executeScript(
      `const main = document.querySelector("main");
       const row = arguments[0];
       main.scrollTop += row.getBoundingClientRect().bottom - main.getBoundingClientRect().bottom + 4;`,
      row,
    );
    await (
      await row.findElement({ xpath: ".//button[contains(@aria-label,'Play segment')]" })
    ).click();
    const gap = () =>
      driver.executeScript(
        `const panel = [...document.querySelectorAll(".player-panel")].find((p) => !p.hidden
           && !p.closest("[aria-label='Search results']"));
         return panel.getBoundingClientRect().top - arguments[0].getBoundingClientRect().bottom;`,
        row,
      );
    await waitFor(async () => (await gap()) >= 0, { what: "the row clear of the player" });
    const scrolled = await driver.executeScript(`return document.querySelector("main").scrollTop`);
    await screenshot(driver, "player-panel-row-clear", scrolled);
  });

  it("refuses a media file outside the grants with the core's message", async () => {
    await openReader("B-roll never picked.mp4");
    await pressSegment("Tone number 1.");
    const alert = await find(driver, `//section[@aria-label='Player']//*[@role='alert']`);
    await waitFor(async () => (await alert.getText()) === DENIED, { what: "the refusal" });
    await screenshot(driver, "player-panel-refused");
    // The page's own request for the file is refused by the core as well, and in the same
    // words as one for a file that is not there: a refusal tells nothing of what exists.
    const preview = (path, headers = {}) =>
      driver.executeAsyncScript(
        `const [path, headers, done] = arguments;
         fetch("/__preview?path=" + encodeURIComponent(path) + "&start=0.000&end=2.000", { headers })
           .then((r) => r.text().then((t) => done([r.status, t])), (e) => done(String(e)));`,
        path,
        headers,
      );
    assert.deepEqual(await preview(outside), [403, DENIED]);
    assert.deepEqual(await preview(join(outside, "..", "Never there.mp4")), [403, DENIED]);
    assert.deepEqual(await preview("/nowhere/at/all.mp4"), [403, DENIED]);
    // A request whose headers are past the bound is refused before they are read.
    assert.deepEqual(await preview(video, { "X-Padding": "x".repeat(2 << 20) }), [
      431,
      "The request's headers are larger than 2 MB, so Tessaro did not read them.",
    ]);
  });

  it("plays a sound file's first press while it is cut, heard only", async () => {
    await (await find(driver, "//button[@aria-label='Close player']")).click();
    await openReader("Ana voice.m4a");
    const streamed = logLines("[media] preview streamed: 6.000 to 8.000 s");
    await pressSegment("Tone number 4.");
    await playingPast(6.1, "the sound to play in its segment");
    const m = await media();
    assert.ok(m.time >= 6 && m.time < 8, `time ${m.time} inside the segment`);
    assert.equal(m.width, 0, "no picture");
    assert.equal(logLines("[media] preview streamed: 6.000 to 8.000 s"), streamed + 1);
    assert.equal(
      await pageLines(`[media] playing the cut as it arrives: audio/mp4; codecs="mp4a.40.2"`),
      1,
    );
    await waitFor(async () => (await media()).paused, {
      what: "the sound to stop at the segment's end",
      timeoutMs: 10000,
    });
    const end = await media();
    assert.ok(end.time >= 7.9 && end.time <= 8.25, `stopped at ${end.time}, the segment ends at 8`);
  });

  it("stops the cut of a stream the page drops and keeps nothing of it", async () => {
    const range = "0.000 to 300.000 s";
    const read = await driver.executeAsyncScript(
      `const [path, done] = arguments;
       const stop = new AbortController();
       fetch("/__preview?path=" + encodeURIComponent(path) + "&start=0.000&end=300.000",
         { signal: stop.signal })
         .then(async (r) => {
           const first = await r.body.getReader().read();
           stop.abort();
           done([r.status, r.headers.get("X-Tessaro-Preview"), first.value.byteLength > 0]);
         })
         .catch((e) => done(String(e)));`,
      voice,
    );
    assert.deepEqual(read, [200, "streamed", true]);
    await waitFor(() => logLines(`[media] preview stream abandoned: ${range}`) === 1, {
      what: "the dropped stream's ffmpeg to be stopped",
      timeoutMs: 15000,
    });
    assert.equal(logLines(`[media] preview cut: ${range}`), 0);
    const previews = join(sandbox.home, ".cache", "com.tessaro.editor", "previews");
    const kept = readdirSync(previews);
    assert.equal(kept.filter((name) => name.endsWith(".pipe")).length, 0, kept.join(", "));
    // One file for each cut made, the dropped one not among them.
    const made = logLines("[media] preview cut: ") + logLines("[media] preview cut ahead: ");
    assert.equal(kept.length, made, kept.join(", "));
  });

  it("plays the cut whole from a blob where the page has no MediaSource", async () => {
    await driver.executeScript(
      "window.__mediaSource = window.MediaSource; window.MediaSource = undefined;",
    );
    try {
      await openReader("Ana interview.mp4");
      const streamedBefore = await pageLines("[media] playing the cut as it arrives");
      await pressSegment("Tone number 5.");
      await playingPast(8.1, "segment 5 to play from its blob");
      const m = await media();
      assert.ok(m.time >= 8 && m.time < 10, `time ${m.time} inside the segment`);
      assert.ok(m.width > 0, "the picture is shown");
      assert.equal(await pageLines("[media] playing the cut as it arrives"), streamedBefore);
      // The plain form of the cut, asked for by a page that cannot take fragments.
      assert.equal(logLines("[media] preview cut whole: 8.000 to 10.000 s"), 1);
      await waitFor(async () => (await media()).paused, {
        what: "playback to stop",
        timeoutMs: 10000,
      });
      const end = await media();
      assert.ok(
        end.time >= 9.9 && end.time <= 10.25,
        `stopped at ${end.time}, the segment ends at 10`,
      );
    } finally {
      await driver.executeScript("window.MediaSource = window.__mediaSource;");
    }
  });
});
