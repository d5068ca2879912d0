// Camera media in the real application: files on a drive mounted under /mnt (made at test time
// with ffmpeg: a 23.976 camera file with a start timecode, a 29.97 drop-frame one, a mono
// broadcast WAV with a time reference and a file without any) picked through the scripted dialog,
// transcribed against the fake speech service and played; a rough cut over them exported and read
// back by the test's own EDL, XML and caption readers; a subtitle import without media written as
// an offline clip of its own name, then linked to a file.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import {
  accessSync,
  constants,
  existsSync,
  mkdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { dialogRequests, makeSandbox, scriptDialog, waitFor } from "./harness.mjs";
import { fakeModel } from "./fakeModel.mjs";
import {
  documentsFolder,
  emptyProject,
  fileHolds,
  readProject,
  writeProject,
} from "./projects.mjs";
import { HOSTS, reply, startServices, startWithKeys } from "./services.mjs";
import {
  buttonXPath,
  click,
  clickButton,
  find,
  screenshot,
  waitForText,
} from "./views-helpers.mjs";

const SPEECH_KEY = `aai-e2e-${randomBytes(12).toString("hex")}`;
const MODEL_KEY = `sk-ant-e2e-${randomBytes(12).toString("hex")}`;

// CI runs as root; elsewhere /mnt is usually not writable and the test says why it is skipped.
function mntWritable() {
  try {
    accessSync("/mnt", constants.W_OK);
    return true;
  } catch {
    return false;
  }
}
const SKIP = mntWritable() ? false : "/mnt is not writable: camera media needs a folder there";

const ffmpeg = (args) => execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);

// 10:30:00 of real time at 48 kHz, as a recorder writes it into its WAV files.
const TIME_REFERENCE_SAMPLES = 37800 * 48000;

// Seven seconds of tone, picture where there is one, at each file's own rate.
const SECONDS = 11;
const tone = ["-f", "lavfi", "-i", `sine=frequency=440:sample_rate=48000:duration=${SECONDS}`];
const channels = (count) => ["-ac", String(count)];
const picture = (rate) => [
  "-f",
  "lavfi",
  "-i",
  `testsrc=s=160x90:r=${rate}:d=${SECONDS}`,
  "-c:v",
  "libx264",
  "-pix_fmt",
  "yuv420p",
];

// The recipe of a camera file: stereo AAC under a picture at `rate`, with a start label where
// the camera writes one; of a recorder's file (`wav`): a mono broadcast WAV stamped with its
// time of day.
/** @param {{rate?: string, timecode?: string, wav?: boolean}} recipe @param {string} path */
function makeMedia({ rate, timecode, wav }, path) {
  if (wav) {
    ffmpeg([
      ...tone,
      "-c:a",
      "pcm_s16le",
      ...channels(1),
      "-write_bext",
      "1",
      "-metadata",
      `time_reference=${TIME_REFERENCE_SAMPLES}`,
      path,
    ]);
    return;
  }
  ffmpeg([
    ...tone,
    ...picture(rate),
    ...channels(2),
    "-c:a",
    "aac",
    ...(timecode ? ["-timecode", timecode] : []),
    "-shortest",
    path,
  ]);
}

// What each file is, and what the probe must find in it, written by hand. `startFrames` is the
// frame number of the start label at the label's own timebase; `rate` the rate its source side
// counts frames at (the timeline's for media that has no rate of its own).
const MEDIA = {
  a: {
    file: "A001_C003.mov",
    recipe: { rate: "24000/1001", timecode: "14:09:42:00" },
    facts: {
      hasVideo: true,
      frameRate: 23.976,
      startTimecode: { text: "14:09:42:00", rate: 23.976, dropFrame: false },
      timeReferenceSeconds: null,
      audioChannels: 2,
      audioSampleRate: 48000,
    },
    label: { string: "14:09:42:00", frame: 1223568, displayformat: "NDF", timebase: 24 },
    startFrames: 1223568,
    rate: 23.976,
    timebase: 24,
  },
  b: {
    file: "B002_C001.mov",
    recipe: { rate: "30000/1001", timecode: "01:00:00;00" },
    facts: {
      hasVideo: true,
      frameRate: 29.97,
      startTimecode: { text: "01:00:00;00", rate: 29.97, dropFrame: true },
      timeReferenceSeconds: null,
      audioChannels: 2,
      audioSampleRate: 48000,
    },
    // 108000 nominal frames less the 108 numbers drop-frame skips in the first hour.
    label: { string: "01:00:00;00", frame: 107892, displayformat: "DF", timebase: 30 },
    startFrames: 107892,
    rate: 29.97,
    timebase: 30,
  },
  wav: {
    // In the volume's root folder, not in a card folder.
    root: true,
    file: "SOUND_004.WAV",
    recipe: { wav: true },
    facts: {
      hasVideo: false,
      frameRate: null,
      startTimecode: null,
      timeReferenceSeconds: 37800,
      audioChannels: 1,
      audioSampleRate: 48000,
    },
    // 37800 s at 24000/1001 frames a second is 906293.7 frames: 10:29:22:06 in 24-frame labels.
    label: { string: "10:29:22:06", frame: 906294, displayformat: "NDF", timebase: 24 },
    startFrames: 906294,
    rate: 23.976,
    timebase: 24,
  },
  plain: {
    file: "phone clip.mp4",
    recipe: { rate: "25" },
    facts: {
      hasVideo: true,
      frameRate: 25,
      startTimecode: null,
      timeReferenceSeconds: null,
      audioChannels: 2,
      audioSampleRate: 48000,
    },
    label: null,
    startFrames: 0,
    rate: 23.976,
    timebase: 24,
  },
};
const ORDER = ["a", "b", "wav", "plain"];

// Linked by hand to a subtitle import that came without media.
const KEEPER = {
  file: "KEEPER_01.mov",
  recipe: { rate: "24000/1001", timecode: "09:00:00:00" },
  // 9 × 3600 × 24 frames.
  label: { string: "09:00:00:00", frame: 777600, displayformat: "NDF", timebase: 24 },
};

// A subtitle file handed in without its media: two cues.
const KEEPER_SRT = [
  "1",
  "00:00:01,000 --> 00:00:04,000",
  "The lighthouse keeper never wrote anything down.",
  "",
  "2",
  "00:00:05,000 --> 00:00:09,500",
  "He said the sea would remember for him.",
  "",
].join("\n");

// Two utterances a file on a tenth-of-a-second grid, so the request lines carry the words' own
// times: one of speaker A (0.5–3.9 s) and one of speaker B (4.5–9.8 s) too long for one caption
// cue; both longer than the shortest clip a cut keeps.
// Each file's own lines (a cut drops a line that repeats another): five words and eighteen.
const LINES = {
  a: [
    "Rolling on the harbour wall.",
    "The trawlers came in before dawn and the quay smelled of diesel, salt and cold coffee for hours.",
  ],
  b: [
    "Second camera, wide shot, ready.",
    "My grandmother mended nets in that shed every winter until her hands finally gave out at ninety one.",
  ],
  wav: [
    "Sound speed, mark it please.",
    "Nobody here trusts the forecast anymore because the storms arrive faster than any of the official warnings do.",
  ],
  plain: [
    "Phone is recording this bit.",
    "We sold the last boat in March and bought a van that takes tourists round the lighthouse instead.",
  ],
};
function speechJob(key) {
  const utterance = (speaker, texts, firstMs, stepMs, lengthMs) => {
    const words = texts.map((text, i) => ({
      text,
      start: firstMs + i * stepMs,
      end: firstMs + i * stepMs + lengthMs,
      confidence: 0.9,
      speaker,
    }));
    return {
      speaker,
      text: texts.join(" "),
      start: words[0].start,
      end: words.at(-1).end,
      confidence: 0.9,
      words,
    };
  };
  const [short, long] = LINES[key].map((line) => line.split(" "));
  const utterances = [utterance("A", short, 500, 700, 600), utterance("B", long, 4500, 300, 200)];
  return {
    id: `job-${key}`,
    status: "completed",
    text: utterances.map((u) => u.text).join(" "),
    words: utterances.flatMap((u) => u.words),
    utterances,
    audio_duration: SECONDS,
    speaker_labels: true,
  };
}

// Frames of a CMX 3600 label: ';' labels count drop-frame (two numbers skipped each minute but
// every tenth), ':' labels count every number.
function labelFrames(label, timebase) {
  const [h, m, s, f] = label.split(/[:;]/).map(Number);
  const nominal = ((h * 60 + m) * 60 + s) * timebase + f;
  if (!label.includes(";")) return nominal;
  const minutes = h * 60 + m;
  return nominal - 2 * (minutes - Math.floor(minutes / 10));
}

// The events of an edit decision list with their clip names and their four labels.
function edlEvents(text) {
  /** @type {{number: number, labels: string[], clip?: string}[]} */
  const events = [];
  for (const line of text.split("\n")) {
    const event = /^(\d{3}) {2}(.{8}) AA\/V {2}C {8}(\S+) (\S+) (\S+) (\S+)$/.exec(line);
    if (event) events.push({ number: Number(event[1]), labels: event.slice(3, 7) });
    const name = /^\* FROM CLIP NAME: (.*)$/.exec(line);
    if (name) events.at(-1).clip = name[1];
  }
  return events;
}

// The full <file> elements of a timeline, each with its name, timecode and sound.
function xmlFiles(xml) {
  return [...xml.matchAll(/<file id="[^"]*">([\s\S]*?)<\/file>/g)].map(([, body]) => {
    const leaf = (name, within = body) =>
      new RegExp(`<${name}>([^<]*)</${name}>`).exec(within)?.[1];
    const timecode = /<timecode>([\s\S]*?)<\/timecode>/.exec(body)?.[1];
    return {
      name: leaf("name"),
      pathurl: leaf("pathurl"),
      timecode: timecode && {
        string: leaf("string", timecode),
        frame: Number(leaf("frame", timecode)),
        displayformat: leaf("displayformat", timecode),
        timebase: Number(leaf("timebase", timecode)),
      },
      channelcount: leaf("channelcount"),
      samplerate: Number(leaf("samplerate")),
    };
  });
}

// Caption cues of SubRip or WebVTT text: number (SRT), start and end in milliseconds, lines.
function captionCues(text, form) {
  const separator = form === "srt" ? "," : "\\.";
  const time = `(\\d{2}):(\\d{2}):(\\d{2})${separator}(\\d{3})`;
  const timing = new RegExp(`^${time} --> ${time}$`);
  const ms = (parts) =>
    ((Number(parts[0]) * 60 + Number(parts[1])) * 60 + Number(parts[2])) * 1000 + Number(parts[3]);
  let blocks = text.replace(/\n$/, "").split("\n\n");
  if (form === "vtt") {
    assert.equal(blocks[0], "WEBVTT");
    blocks = blocks.slice(1);
  }
  return blocks.map((block) => {
    const lines = block.split("\n");
    const number = form === "srt" ? Number(lines.shift()) : null;
    const found = timing.exec(lines.shift() ?? "");
    assert.ok(found, `a timing line in ${JSON.stringify(block)}`);
    return {
      number,
      start: ms(found.slice(1, 5)),
      end: ms(found.slice(5, 9)),
      lines,
    };
  });
}

const cardXPath = (name) =>
  `//li[contains(@class,'transcript-card') and .//*[contains(@class,'transcript-name') and normalize-space(.)='${name}']]`;
const readerRowXPath = (text) =>
  `//li[contains(@class,'reader-segment') and .//*[contains(@class,'reader-text') and normalize-space(.)='${text}']]`;

describe("camera media", { skip: SKIP }, () => {
  let sandbox;
  let services;
  let model;
  let app;
  let driver;
  let volume;
  let exportsDir;
  let projectPath;
  /** @type {Record<string, string>} */
  const paths = {};

  const written = (path) =>
    waitFor(() => existsSync(path) && readFileSync(path, "utf8"), { what: path });
  const dialogsOf = async (answers, action) => {
    const before = dialogRequests(sandbox).length;
    for (const answer of answers) scriptDialog(sandbox, answer);
    await action();
    await waitFor(() => dialogRequests(sandbox).length >= before + answers.length, {
      what: "the dialogs",
    });
    return dialogRequests(sandbox).slice(before);
  };
  const store = (script) =>
    driver.executeScript(`const s = window.__tessaro_store__.getState(); ${script}`);
  const cardText = async (name) =>
    driver.executeScript(
      `return [...arguments[0].querySelectorAll("*")]
         .filter((e) => e.children.length === 0)
         .map((e) => e.textContent.trim())
         .filter(Boolean)
         .join(" ");`,
      await find(driver, cardXPath(name), name),
    );
  const toStep = (name) => clickButton(driver, name, "//nav[@aria-label='Workflow steps']");
  const toExports = async () => {
    await toStep("Export");
    await waitForText(
      driver,
      "Export your project as timelines, documents, or individual transcripts.",
    );
  };

  before(async () => {
    sandbox = makeSandbox();
    volume = join("/mnt", `tessaro-e2e-${randomBytes(6).toString("hex")}`);
    mkdirSync(join(volume, "DCIM", "CARD01"), { recursive: true });
    for (const key of ORDER) {
      const { root, file, recipe } = MEDIA[key];
      paths[key] = join(volume, ...(root ? [] : ["DCIM", "CARD01"]), file);
      makeMedia(recipe, paths[key]);
    }
    paths.keeper = join(volume, "DCIM", "CARD01", KEEPER.file);
    makeMedia(KEEPER.recipe, paths.keeper);
    paths.keeperSrt = join(volume, "keeper interview.srt");
    writeFileSync(paths.keeperSrt, KEEPER_SRT);
    const films = documentsFolder(sandbox, "Films");
    exportsDir = documentsFolder(sandbox, "Exports");
    projectPath = join(films, "Harbour.tessaro");
    writeProject(
      projectPath,
      emptyProject(projectPath, {
        name: "Harbour",
        projectMode: "ai-cut",
        exportFolder: exportsDir,
        settings: {
          frameRate: 23.976,
          resolution: { width: 1920, height: 1080 },
          multiTrackExport: true,
        },
      }),
    );

    services = await startServices(join(sandbox.root, "services"));
    // Uploads are numbered in the order the files were picked; each job answers its file.
    let uploads = 0;
    services.route("POST", HOSTS.assemblyai, "/v2/upload", () =>
      reply(200, { upload_url: `https://${HOSTS.assemblyaiUpload}/upload/${ORDER[uploads++]}` })(),
    );
    services.route("POST", HOSTS.assemblyai, "/v2/transcript", (request) =>
      reply(200, { id: `job-${request.json().audio_url.split("/").at(-1)}` })(),
    );
    for (const key of ORDER)
      services.route(
        "GET",
        HOSTS.assemblyai,
        `/v2/transcript/job-${key}`,
        reply(200, speechJob(key)),
      );
    model = fakeModel(services);
    model.answer({ totalSeconds: 1000 });

    app = await startWithKeys(sandbox, services, {
      keys: { assemblyai: SPEECH_KEY, anthropic: MODEL_KEY },
      path: projectPath,
      name: "Harbour",
      opened: (view) => waitForText(view, "Add interview transcripts to your project."),
    });
    driver = app.driver;
  });

  after(async () => {
    await app?.stop();
    await services?.close();
    sandbox?.cleanup();
    if (volume) rmSync(volume, { recursive: true, force: true });
  });

  it("transcribes media picked on the mounted drive and keeps each file's facts", async () => {
    const transcribe = await find(driver, buttonXPath("Select Files to Transcribe"));
    await waitFor(async () => transcribe.isEnabled(), { what: "the Transcribe button" });
    await dialogsOf([{ paths: ORDER.map((key) => paths[key]) }], () => transcribe.click());
    const saved = await fileHolds(
      projectPath,
      (file) =>
        file.transcripts.length === 4 && file.transcripts.every((t) => t.mediaFacts) && file,
      "four transcripts with their facts",
      { timeoutMs: 60000 },
    );
    for (const [index, key] of ORDER.entries()) {
      const transcript = saved.transcripts[index];
      assert.equal(transcript.mediaFilePath, paths[key]);
      const { durationSeconds, ...facts } = transcript.mediaFacts;
      assert.deepEqual(facts, MEDIA[key].facts, MEDIA[key].file);
      assert.ok(
        Math.abs(durationSeconds - SECONDS) < 0.1,
        `${MEDIA[key].file}: ${durationSeconds} s`,
      );
    }
  });

  it("plays a line of a camera file from the drive", async () => {
    await clickButton(driver, `Read transcript of ${MEDIA.a.file}`);
    const row = await find(driver, readerRowXPath(LINES.a[0]));
    await (
      await row.findElement(By.xpath(".//button[contains(@aria-label,'Play segment')]"))
    ).click();
    const media = () =>
      // The view's player, not the header search's own (which stays hidden here).
      driver.executeScript(`const v = [...document.querySelectorAll("[data-testid=player-media]")]
          .find((e) => !e.closest("[aria-label='Search results']"));
        return { time: v.currentTime + Number(v.dataset.sourceStart), paused: v.paused,
          width: v.videoWidth, error: v.error && v.error.code };`);
    await waitFor(
      async () => {
        const now = await media();
        return !now.paused && now.time > 0.6;
      },
      { what: "the line to play", timeoutMs: 15000 },
    );
    const playing = await media();
    assert.ok(playing.time >= 0.5 && playing.time < 3.9, `time ${playing.time} inside the line`);
    assert.ok(playing.width > 0, "the picture is shown");
    assert.equal(playing.error, null);
    await waitFor(async () => (await media()).paused, {
      what: "the line to end",
      timeoutMs: 10000,
    });
  });

  it("exports a rough cut conformed by each file's own start timecode", async () => {
    await toStep("Create Narrative");
    await find(driver, "//h1[normalize-space(.)='Create Narrative']");
    await clickButton(driver, "Generate Narrative");
    await waitFor(async () => (await store("return s.currentView")) === "narrative", {
      timeoutMs: 30000,
      what: "the narrative view",
    });
    const saved = await fileHolds(projectPath, (p) => p.narratives.length === 1 && p, "the cut");
    const clips = saved.narratives[0].sections.flatMap((section) => section.clips);
    const keyOf = new Map(saved.transcripts.map((t, index) => [t.id, ORDER[index]]));
    // Every line of every file, each on its words' own times.
    assert.deepEqual(
      clips.map((clip) => [keyOf.get(clip.transcriptId), clip.startTime, clip.endTime]),
      ORDER.flatMap((key) => [
        [key, 0.5, 3.9],
        [key, 4.5, 9.8],
      ]),
    );

    await toExports();
    const edlPath = join(exportsDir, "Harbour - Rough Cut.edl");
    const xmlPath = join(exportsDir, "Harbour - Rough Cut.xml");
    await dialogsOf([{ paths: [edlPath] }], () => clickButton(driver, "Export EDL"));
    await dialogsOf([{ paths: [xmlPath] }], () => clickButton(driver, "Export Timeline XML"));
    const edl = await written(edlPath);
    const xml = await written(xmlPath);

    assert.match(edl, /^TITLE: Harbour - Rough Cut\nFCM: NON-DROP FRAME\n/);
    const events = edlEvents(edl);
    assert.equal(events.length, clips.length);
    let record = 86400; // 01:00:00:00 in 24-frame labels
    events.forEach((event, i) => {
      const media = MEDIA[keyOf.get(clips[i].transcriptId)];
      assert.equal(event.clip, media.file);
      const [sIn, sOut, rIn, rOut] = event.labels;
      // Drop-frame labels only for the drop-frame source; the record side never.
      assert.equal(sIn.includes(";"), media.label?.displayformat === "DF", sIn);
      assert.ok(!rIn.includes(";") && !rOut.includes(";"));
      assert.deepEqual(
        [labelFrames(sIn, media.timebase), labelFrames(sOut, media.timebase)],
        [
          media.startFrames + Math.round(clips[i].startTime * media.rate),
          media.startFrames + Math.round(clips[i].endTime * media.rate),
        ],
        `event ${event.number} source`,
      );
      const length =
        Math.round(clips[i].endTime * 23.976) - Math.round(clips[i].startTime * 23.976);
      assert.deepEqual(
        [labelFrames(rIn, 24), labelFrames(rOut, 24)],
        [record, record + length],
        `event ${event.number} record`,
      );
      record += length;
    });
    // The first camera file's first line written out: 0.5 s and 3.9 s are its frames 12 and 94.
    assert.deepEqual(events[0].labels, [
      "14:09:42:12",
      "14:09:45:22",
      "01:00:00:00",
      "01:00:03:10",
    ]);

    // The sequence starts where the list records from: 01:00:00:00 is frame 86400 in its labels.
    const sequenceTimecode = /<sequence[^>]*>[\s\S]*?<timecode>([\s\S]*?)<\/timecode>/.exec(xml)[1];
    assert.match(sequenceTimecode, /<string>01:00:00:00<\/string>/);
    assert.match(sequenceTimecode, /<frame>86400<\/frame>/);
    assert.match(sequenceTimecode, /<displayformat>NDF<\/displayformat>/);
    const files = xmlFiles(xml);
    assert.deepEqual(
      files.map((f) => f.name),
      ORDER.map((key) => MEDIA[key].file),
    );
    for (const [index, key] of ORDER.entries()) {
      const file = files[index];
      assert.equal(file.pathurl, `file://localhost${encodeURI(paths[key])}`);
      assert.deepEqual(file.timecode ?? null, MEDIA[key].label, `${file.name} timecode`);
      assert.equal(file.channelcount, MEDIA[key].facts.audioChannels === 1 ? "1" : undefined);
      assert.equal(file.samplerate, 48000);
    }
  });

  it("writes the cut's captions as SubRip and WebVTT, clip after clip from zero", async () => {
    const saved = readProject(projectPath);
    const clips = saved.narratives[0].sections.flatMap((section) => section.clips);
    const keyOf = new Map(saved.transcripts.map((t, index) => [t.id, ORDER[index]]));
    const lineOf = (clip) => LINES[keyOf.get(clip.transcriptId)][clip.startTime < 4 ? 0 : 1];
    // Where each clip starts and ends on the cut, from the list's record side read before.
    const events = edlEvents(readFileSync(join(exportsDir, "Harbour - Rough Cut.edl"), "utf8"));
    const edges = [0, ...events.map((event) => labelFrames(event.labels[3], 24) - 86400)].map(
      (frames) => Math.round((frames / 23.976) * 1000),
    );

    const srtPath = join(exportsDir, "Harbour - Captions.srt");
    const vttPath = join(exportsDir, "Harbour - Captions.vtt");
    await dialogsOf([{ paths: [srtPath] }], () => clickButton(driver, "Captions (SRT)"));
    await dialogsOf([{ paths: [vttPath] }], () => clickButton(driver, "Captions (WebVTT)"));
    const srt = captionCues(await written(srtPath), "srt");
    const vtt = captionCues(await written(vttPath), "vtt");

    assert.deepEqual(
      srt.map((cue) => cue.number),
      srt.map((_, i) => i + 1),
    );
    assert.equal(srt[0].start, 0);
    srt.forEach((cue, i) => {
      assert.ok(cue.end > cue.start, `cue ${cue.number} runs forward`);
      if (i > 0) assert.equal(cue.start, srt[i - 1].end, `cue ${cue.number} follows on`);
      assert.ok(cue.lines.length >= 1 && cue.lines.length <= 2, `cue ${cue.number} lines`);
      for (const line of cue.lines) assert.ok(line.length <= 42, `"${line}" fits a line`);
    });
    // Each clip's cues start and end at its edges and hold its transcript words in order.
    clips.forEach((clip, i) => {
      const own = srt.filter((cue) => cue.start >= edges[i] && cue.start < edges[i + 1]);
      assert.ok(own.length > 0, `clip ${i + 1} has cues`);
      assert.equal(own[0].start, edges[i], `clip ${i + 1} starts its first cue`);
      assert.equal(own.at(-1).end, edges[i + 1], `clip ${i + 1} ends its last cue`);
      assert.equal(own.flatMap((cue) => cue.lines).join(" "), lineOf(clip));
    });
    // Eighteen words do not fit two lines of 42: such a clip is split at a word.
    assert.ok(srt.length > clips.length, `${srt.length} cues for ${clips.length} clips`);
    assert.deepEqual(
      vtt.map(({ start, end, lines }) => ({ start, end, lines })),
      srt.map(({ start, end, lines }) => ({ start, end, lines })),
    );

    // With speaker names, a cue says who speaks where the speaker changes.
    await click(
      driver,
      "//label[.//*[normalize-space(.)='Speaker names in captions']]//input",
      "speaker names",
    );
    const named = join(exportsDir, "Harbour - Captions named.srt");
    await dialogsOf([{ paths: [named] }], () => clickButton(driver, "Captions (SRT)"));
    const withNames = captionCues(await written(named), "srt");
    assert.match(withNames[0].lines[0], /^A: Rolling on the harbour wall\.$/);
    const firstOfB = withNames.find((cue) => cue.start === edges[1]);
    assert.match(firstOfB.lines[0], /^B: The trawlers/);
    await screenshot(driver, "camera-export-view");
  });

  it("shows the timecode options in the timeline settings", async () => {
    await click(driver, "//button[contains(@class,'settings-toggle')]", "the settings panel");
    const option = await find(
      driver,
      "//label[.//*[normalize-space(.)='Source timecode in documents']]//input",
      "the source timecode option",
    );
    assert.equal(await option.isSelected(), true);
    await waitForText(driver, "23.976 fps · 1920×1080");
    await screenshot(driver, "camera-timeline-settings");
    await click(driver, "//button[contains(@class,'settings-toggle')]", "the settings panel");
  });

  it("cuts a subtitle import without media as an offline clip of its own name, then links it", async () => {
    await toStep("Transcripts");
    await clickButton(driver, "Import File");
    await dialogsOf([{ paths: [paths.keeperSrt] }, { cancel: true }], () =>
      clickButton(driver, "Import SRT"),
    );
    const card = "keeper interview.srt";
    await waitFor(async () => (await cardText(card)).endsWith("No media linked"), {
      what: "the card to say no media is linked",
    });
    // The card sits below the queue: scrolled to it.
    const top = await driver.executeScript(
      `const main = document.querySelector("main");
       return arguments[0].getBoundingClientRect().top + main.scrollTop - 300;`,
      await find(driver, cardXPath(card), card),
    );
    await screenshot(driver, "camera-no-media-linked", Math.max(1, Math.round(top)));
    const imported = await fileHolds(
      projectPath,
      (file) => file.transcripts.find((t) => t.sourceFileName === card),
      "the import",
    );
    assert.equal(imported.mediaFilePath || "", "");

    // A second cut, over every transcript: the import's two lines are its last two clips.
    await toStep("Create Narrative");
    await clickButton(driver, "Generate Narrative");
    const saved = await fileHolds(projectPath, (p) => p.narratives.length === 2 && p, "the cut");
    const clips = saved.narratives[1].sections.flatMap((section) => section.clips);
    assert.deepEqual(
      clips.slice(-2).map((clip) => [clip.transcriptId, clip.startTime, clip.endTime]),
      [
        [imported.id, 1, 4],
        [imported.id, 5, 9.5],
      ],
    );
    const exportCut = async (name) => {
      await toExports();
      const edlPath = join(exportsDir, `${name}.edl`);
      const xmlPath = join(exportsDir, `${name}.xml`);
      await dialogsOf([{ paths: [edlPath] }], () => clickButton(driver, "Export EDL"));
      await dialogsOf([{ paths: [xmlPath] }], () => clickButton(driver, "Export Timeline XML"));
      const xml = await written(xmlPath);
      return {
        events: edlEvents(await written(edlPath)).slice(-2),
        file: xmlFiles(xml).at(-1),
        xml,
      };
    };

    const offline = await exportCut("Harbour - offline");
    assert.deepEqual(
      offline.events.map((event) => [event.clip, ...event.labels.slice(0, 2)]),
      [
        ["keeper interview", "00:00:01:00", "00:00:04:00"],
        ["keeper interview", "00:00:05:00", "00:00:09:12"],
      ],
    );
    assert.deepEqual(
      [offline.file.name, offline.file.pathurl, offline.file.timecode],
      ["keeper interview", "file:///keeper%20interview", undefined],
    );
    assert.doesNotMatch(offline.xml, /\.srt|file:\/\/localhost\/</);

    await toStep("Transcripts");
    await dialogsOf([{ paths: [paths.keeper] }], () =>
      clickButton(driver, `Link media… to ${card}`),
    );
    await waitFor(async () => !(await cardText(card)).includes("No media linked"), {
      what: "the note to go",
    });
    const linked = await fileHolds(
      projectPath,
      (file) =>
        file.transcripts.find((t) => t.sourceFileName === card && t.mediaFacts && t.mediaFilePath),
      "the linked media and its facts",
    );
    assert.equal(linked.mediaFilePath, paths.keeper);
    assert.deepEqual(linked.mediaFacts.startTimecode, {
      text: "09:00:00:00",
      rate: 23.976,
      dropFrame: false,
    });

    // Linked, the same clips are conformed by the file's own timecode: 09:00:00:00 plus
    // 1 s (24 frames), 4 s (96), 5 s (120) and 9.5 s (227.8 → 228 = 9 s 12 frames).
    const online = await exportCut("Harbour - linked");
    assert.deepEqual(
      online.events.map((event) => event.labels.slice(0, 2)),
      [
        ["09:00:01:00", "09:00:04:00"],
        ["09:00:05:00", "09:00:09:12"],
      ],
    );
    assert.deepEqual(
      [online.file.name, online.file.pathurl, online.file.timecode],
      [KEEPER.file, `file://localhost${encodeURI(paths.keeper)}`, KEEPER.label],
    );
  });
});
