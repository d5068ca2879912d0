// The transcripts view in the real application: three media files made with ffmpeg picked
// through the scripted dialog and transcribed one after the other against the fake speech
// service, then a CR LF subtitle file and a text file imported, and one transcript's text saved.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { copyFileSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { dialogRequests, makeSandbox, scriptDialog, startApp, waitFor } from "./harness.mjs";
import { documentsFolder, emptyProject, fileHolds, writeProject } from "./projects.mjs";
import { HOSTS, fixture, keyringWrapper, reply, sequence, startServices } from "./services.mjs";
import {
  bodyText,
  buttonXPath,
  clickButton,
  find,
  openProjectFile,
  rereadKeyStatus,
  saveApiKey,
  screenshot,
  waitForText,
} from "./views-helpers.mjs";

const KEY = `aai-e2e-${randomBytes(12).toString("hex")}`;
const sharedFixture = (path) =>
  readFileSync(new URL(`../../tests/fixtures/${path}`, import.meta.url), "utf8");

// The recorded one-speaker answer split into two speakers' utterances.
function twoSpeakerJob() {
  const job = JSON.parse(
    fixture("speech/transcript_completed_speaker_labels.openapi-example.json"),
  );
  const words = job.utterances[0].words;
  const half = Math.ceil(words.length / 2);
  const utterance = (speaker, part) => ({
    speaker,
    text: part.map((w) => w.text).join(" "),
    start: part[0].start,
    end: part.at(-1).end,
    confidence: 0.9,
    words: part.map((w) => ({ ...w, speaker })),
  });
  job.utterances = [utterance("A", words.slice(0, half)), utterance("B", words.slice(half))];
  return job;
}

function project(path) {
  return emptyProject(path, { name: "Harbour", projectMode: "ai-cut" });
}

const ffmpeg = (args) => execFileSync("ffmpeg", ["-v", "error", ...args]);

const cardXPath = (name) =>
  `//li[contains(@class,'transcript-card') and .//*[contains(@class,'transcript-name') and normalize-space(.)='${name}']]`;
const rowXPath = (name) =>
  `//li[contains(@class,'queue-row') and .//*[contains(@class,'queue-name') and normalize-space(.)='${name}']]`;

describe("transcripts view", () => {
  let sandbox;
  let services;
  let app;
  let driver;
  let films;
  let projectPath;
  let media;
  const releaseDock = {};
  const gate = new Promise((resolve) => (releaseDock.open = resolve));

  // The texts of a card's or a row's parts, in order, separated by single spaces.
  const textOf = async (xpath, what) =>
    driver.executeScript(
      `return [...arguments[0].querySelectorAll("*")]
         .filter((e) => e.children.length === 0)
         .map((e) => e.textContent.trim())
         .filter(Boolean)
         .join(" ");`,
      await find(driver, xpath, what),
    );
  // Waits for the dialog request that `action` causes and returns it.
  const dialogAfter = async (action, count = 1) => {
    const before = dialogRequests(sandbox).length;
    await action();
    await waitFor(() => dialogRequests(sandbox).length >= before + count, { what: "the dialog" });
    return dialogRequests(sandbox).slice(before, before + count);
  };
  const cardText = (name) => textOf(cardXPath(name), name);
  const rowText = (name) => textOf(rowXPath(name), name);

  before(async () => {
    sandbox = makeSandbox();
    films = documentsFolder(sandbox, "Films");
    projectPath = join(films, "Harbour.tessaro");
    writeProject(projectPath, project(projectPath));

    // One second each: a video with a tone, a video with an upper-case extension, and audio.
    const tone = ["-f", "lavfi", "-i", "sine=frequency=330:duration=1"];
    const picture = ["-f", "lavfi", "-i", "color=c=black:s=64x64:d=1", "-shortest"];
    media = {
      harbour: join(films, "Harbour interview.mp4"),
      dock: join(films, "DOCK.MOV"),
      gulls: join(films, "gulls.wav"),
    };
    ffmpeg([...tone, ...picture, "-c:v", "mpeg4", "-c:a", "aac", media.harbour]);
    ffmpeg([...tone, ...picture, "-c:v", "mpeg4", "-c:a", "aac", media.dock]);
    ffmpeg([...tone, "-c:a", "pcm_s16le", media.gulls]);

    services = await startServices(join(sandbox.root, "services"));
    let uploads = 0;
    services.route("POST", HOSTS.assemblyai, "/v2/upload", () =>
      reply(200, { upload_url: `https://${HOSTS.assemblyaiUpload}/upload/e2e-${++uploads}` })(),
    );
    services.route("POST", HOSTS.assemblyai, "/v2/transcript", (request) =>
      reply(200, { id: `job-${request.json().audio_url.split("-").at(-1)}` })(),
    );
    const job = (name) => JSON.parse(sharedFixture(`speech/${name}`));
    const queued = JSON.parse(fixture("speech/transcript_queued.json"));
    const processing = JSON.parse(fixture("speech/transcript_processing.CONSTRUCTED.json"));
    services.route(
      "GET",
      HOSTS.assemblyai,
      "/v2/transcript/job-1",
      sequence(reply(200, queued), reply(200, processing), reply(200, twoSpeakerJob())),
    );
    const dockAnswers = sequence(reply(200, queued), reply(200, job("transcript_completed.json")));
    services.route("GET", HOSTS.assemblyai, "/v2/transcript/job-2", async (request) => {
      // Held until the test has looked at the view in the middle of the batch.
      await gate;
      return dockAnswers(request);
    });
    services.route(
      "GET",
      HOSTS.assemblyai,
      "/v2/transcript/job-3",
      sequence(
        reply(200, processing),
        reply(200, job("transcript_error_download.CONSTRUCTED.json")),
      ),
    );
    // The retry of the third file, once its job failed.
    services.route(
      "GET",
      HOSTS.assemblyai,
      "/v2/transcript/job-4",
      sequence(reply(200, queued), reply(200, job("transcript_completed.json"))),
    );

    app = await startApp(sandbox, services.env(), { wrapper: keyringWrapper(sandbox) });
    driver = app.driver;
    await saveApiKey(driver, "assemblyai", KEY);
  });

  after(async () => {
    releaseDock.open?.();
    await app?.stop();
    await services?.close();
    sandbox?.cleanup();
  });

  it("opens the project into the transcripts view, asking for a key until one is stored", async () => {
    await openProjectFile(driver, sandbox, projectPath, "Harbour");
    await waitForText(driver, "Add interview transcripts to your project.");
    // Back from the settings view the button is enabled.
    await rereadKeyStatus(driver);
    const transcribe = await find(driver, buttonXPath("Select Files to Transcribe"));
    await waitFor(async () => transcribe.isEnabled(), { what: "the Transcribe button" });
    assert.doesNotMatch(await bodyText(driver), /AssemblyAI API key not set\./);
  });

  it("runs the three files one after the other through the fake service", async () => {
    scriptDialog(sandbox, { paths: [media.harbour, media.dock, media.gulls] });
    const [request] = await dialogAfter(() => clickButton(driver, "Select Files to Transcribe"));
    assert.deepEqual(
      [request.kind, request.multiple, request.title, request.filters],
      [
        "open_files",
        true,
        "Select audio or video files",
        [
          {
            name: "Media",
            extensions: ["mp4", "mov", "wav", "mp3", "m4a", "aac", "flac", "ogg", "webm", "mxf"],
          },
        ],
      ],
    );

    // The second job is held at the service: the first is done, the third still waits.
    await waitFor(async () => (await rowText("Harbour interview.mp4")).includes("Complete"), {
      what: "the first file complete",
    });
    await waitFor(async () => (await rowText("DOCK.MOV")).includes("Transcribing..."), {
      what: "the second file transcribing",
    });
    assert.match(await rowText("gulls.wav"), /Waiting/);
    await find(driver, buttonXPath("Skip gulls.wav"));
    await waitForText(driver, "Processing Queue (1 of 3 complete)");
    await waitForText(driver, "2 of 3: Starting transcription...");
    await find(driver, buttonXPath("Cancel All"));
    await screenshot(driver, "transcripts-during-batch");
    releaseDock.open();

    await waitFor(async () => (await rowText("gulls.wav")).startsWith("gulls.wav Failed"), {
      what: "the third file failed",
      timeoutMs: 30000,
    });
    const failure = JSON.parse(sharedFixture("speech/transcript_error_download.CONSTRUCTED.json"));
    assert.equal(
      await rowText("gulls.wav"),
      "gulls.wav Failed: Transcription failed: Download error, unable to download htt … " +
        `Transcription failed: ${failure.error}`,
    );
    assert.match(await rowText("DOCK.MOV"), /Complete/);
    await waitForText(driver, "Processing Queue (2 of 3 complete)");
    await find(driver, buttonXPath("Clear"));
    await waitForText(driver, "Select Files to Transcribe");

    // The video files went through ffmpeg (upper-case extension included); the audio did not.
    const uploads = services.requestsTo(HOSTS.assemblyai, "/v2/upload");
    assert.equal(uploads.length, 3);
    assert.equal(uploads[0].body.toString("latin1", 8, 12), "WAVE");
    assert.equal(uploads[1].body.toString("latin1", 8, 12), "WAVE");
    assert.ok(uploads[2].body.equals(readFileSync(media.gulls)));
    for (const upload of uploads) assert.equal(upload.headers.authorization, KEY);
  });

  it("shows the transcripts with badges, counts and TRT, saved and backed up", async () => {
    assert.equal(
      await cardText("Harbour interview.mp4"),
      "Harbour interview.mp4 Transcribed 4:41 2 segments 2 speakers",
    );
    assert.equal(await cardText("DOCK.MOV"), "DOCK.MOV Transcribed 4:41 7 segments 1 speaker");
    await waitForText(driver, "2 transcripts added · TRT 9:22");
    await screenshot(driver, "transcripts-after-batch");

    const saved = await fileHolds(
      projectPath,
      (file) => file.transcripts.length === 2 && file,
      "both transcripts",
    );
    assert.deepEqual(
      saved.transcripts.map((t) => [t.sourceFileName, t.mediaFilePath, t.importMethod]),
      [
        ["Harbour interview.mp4", media.harbour, "assemblyai"],
        ["DOCK.MOV", media.dock, "assemblyai"],
      ],
    );
    assert.deepEqual(
      saved.transcripts[0].speakers.map((s) => [s.label, s.name, s.role]),
      [
        ["A", "A", "subject"],
        ["B", "B", "subject"],
      ],
    );
    const backups = await waitFor(
      () => {
        const found = readdirSync(films).filter((name) =>
          /^Harbour\.\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.transcription\.tessaro\.bak$/.test(name),
        );
        return found.length > 0 && found;
      },
      { what: "the transcription backup" },
    );
    const backup = JSON.parse(readFileSync(join(films, backups[0]), "utf8"));
    assert.equal(backup.transcripts.length, 2);
  });

  it("imports a CR LF subtitle file and a text file through the dialogs", async () => {
    const srt = join(films, "monsters-win.srt");
    copyFileSync(new URL("../../tests/fixtures/srt/monsters-win.srt", import.meta.url), srt);
    const notes = join(films, "notes.txt");
    writeFileSync(notes, "First point. Second point! Third");

    await clickButton(driver, "Import File");
    scriptDialog(sandbox, { paths: [srt] });
    scriptDialog(sandbox, { cancel: true });
    const [srtDialog, mediaDialog] = await dialogAfter(() => clickButton(driver, "Import SRT"), 2);
    // Imported without media: the card says so.
    assert.equal(
      await cardText("monsters-win.srt"),
      "monsters-win.srt SRT 31:43 3 segments 1 speaker No media linked",
    );
    assert.deepEqual(
      [srtDialog.title, srtDialog.filters],
      ["Select SRT file", [{ name: "SRT", extensions: ["srt"] }]],
    );
    assert.equal(mediaDialog.title, "Select the corresponding media file");

    scriptDialog(sandbox, { paths: [notes] });
    scriptDialog(sandbox, { paths: [media.gulls] });
    await clickButton(driver, "Import Text");
    assert.equal(await cardText("notes.txt"), "notes.txt Text 2s 3 segments 1 speaker");
    await waitForText(driver, "4 transcripts added · TRT 41:07");
  });

  it("saves a transcript's text exactly as the transcript reads", async () => {
    const out = join(films, "notes - Transcript.txt");
    scriptDialog(sandbox, { paths: [out] });
    const [request] = await dialogAfter(() =>
      clickButton(driver, "Download transcript for notes.txt"),
    );
    const text = await waitFor(
      () => {
        try {
          return readFileSync(out, "utf8");
        } catch {
          return false;
        }
      },
      { what: "the transcript text file" },
    );
    assert.deepEqual(
      [request.kind, request.presetName, request.filters],
      ["save", "notes - Transcript.txt", [{ name: "Text File", extensions: ["txt"] }]],
    );
    assert.equal(
      text,
      "TRANSCRIPT: notes.txt\n" +
        "Duration: 2s\n" +
        "Speakers: Speaker (subject)\n" +
        "Import method: text\n" +
        "\n" +
        "────────────────────────────────────────────────────────────\n" +
        "\n" +
        "[0s - 1s] Speaker:\n" +
        "First point.\n" +
        "\n" +
        "[1s - 1s] Speaker:\n" +
        "Second point!\n" +
        "\n" +
        "[1s - 2s] Speaker:\n" +
        "Third\n",
    );
    await screenshot(driver, "transcripts-imported", 400);
  });

  it("retries the failed file alone against the service, and adds its transcript", async () => {
    const row = rowXPath("gulls.wav");
    const status = await find(driver, `${row}//*[contains(@class,'queue-failure')]`, "the failure");
    const tip = await find(driver, `${row}//*[@role='tooltip']`, "the tooltip");
    assert.equal(await tip.isDisplayed(), false);
    await driver.executeScript("arguments[0].focus()", status);
    await waitFor(async () => tip.isDisplayed(), { what: "the whole message on focus" });
    await screenshot(driver, "transcripts-failure-open", 400);

    const before = services.requestsTo(HOSTS.assemblyai, "/v2/upload").length;
    await clickButton(driver, "Retry gulls.wav");
    await waitFor(async () => (await rowText("gulls.wav")) === "gulls.wav Complete", {
      what: "the retried file complete",
      timeoutMs: 30000,
    });
    const uploads = services.requestsTo(HOSTS.assemblyai, "/v2/upload").slice(before);
    assert.equal(uploads.length, 1);
    assert.ok(uploads[0].body.equals(readFileSync(media.gulls)));
    assert.match(await rowText("DOCK.MOV"), /Complete/);
    await waitForText(driver, "Processing Queue (3 of 3 complete)");
    await fileHolds(
      projectPath,
      (file) => file.transcripts.some((t) => t.sourceFileName === "gulls.wav"),
      "the retried transcript",
    );
  });
});
