// The servers on this machine in the real application: set up in Settings, a project kept on
// this machine is transcribed from an ffmpeg-made file by a speech server on loopback, gets its
// rough cut and soundbites from an OpenAI-compatible chat server on loopback (both plain HTTP;
// the chat one answered by the shared fake model) and is exported; the cloud speech service is
// not offered for it, and no connection goes anywhere but the local servers, although cloud keys
// are stored.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { dialogRequests, makeSandbox, scriptDialog, startApp, waitFor } from "./harness.mjs";
import { fakeModel, startLocalChatServer } from "./fakeModel.mjs";
import { startLocalSpeechServer } from "./localSpeech.mjs";
import {
  FLOOD_LINES,
  documentsFolder,
  emptyProject,
  fileHolds,
  writeProject,
} from "./projects.mjs";
import { HOSTS, keyringWrapper, startServices } from "./services.mjs";
import {
  buttonXPath,
  click,
  clickButton,
  count,
  find,
  openProjectFile,
  saveApiKey,
  waitForText,
} from "./views-helpers.mjs";

const LINES = FLOOD_LINES.slice(0, 10);

const MODEL_NAME = "qwen3:8b";
// The settings card of the servers on this machine.
const CARD = "//*[contains(@class,'local-card')]";

const SPEECH_MODEL = "whisper-1";
// The interview's length: the speech server spreads the words over what it received.
const SECONDS = 24;

describe("the servers on this machine", () => {
  let sandbox;
  let services;
  let cloudModel;
  let local;
  let speech;
  let mediaPath;
  let app;
  let driver;
  let projectPath;

  const store = (script) =>
    driver.executeScript(`const s = window.__tessaro_store__.getState(); ${script}`);
  const typeInto = async (label, text) => {
    const field = await find(driver, `//input[@id=//label[normalize-space(.)='${label}']/@for]`);
    await field.clear();
    await field.sendKeys(text);
  };

  before(async () => {
    sandbox = makeSandbox();
    projectPath = join(documentsFolder(sandbox, "Films"), "Protected.tessaro");
    writeProject(
      projectPath,
      emptyProject(projectPath, {
        name: "Protected",
        projectMode: "both",
        transcripts: [],
        settings: {
          frameRate: 25,
          resolution: { width: 1920, height: 1080 },
          multiTrackExport: true,
          localOnly: true,
        },
      }),
    );
    // The cloud services stand ready under their real names and record whatever reaches them.
    services = await startServices(join(sandbox.root, "services"));
    cloudModel = fakeModel(services);
    cloudModel.answer({ totalSeconds: 60 });
    local = await startLocalChatServer();
    speech = await startLocalSpeechServer(LINES);
    mediaPath = join(documentsFolder(sandbox, "Films", "Media"), "Protected interview.mp4");
    execFileSync("ffmpeg", [
      ...["-v", "error", "-y", "-f", "lavfi"],
      ...["-i", `testsrc=size=160x120:rate=25:duration=${SECONDS}`, "-f", "lavfi"],
      ...["-i", `sine=frequency=300:duration=${SECONDS}`, "-pix_fmt", "yuv420p", "-shortest"],
      mediaPath,
    ]);
    // Every model and speech host goes to the recording fake (the update host stays closed).
    const cloudHosts = [
      HOSTS.anthropic,
      HOSTS.openai,
      HOSTS.google,
      HOSTS.assemblyai,
      HOSTS.assemblyaiUpload,
    ];
    const env = {
      TESSARO_TEST_CONNECT_TO: cloudHosts
        .map((host) => `${host}:443:127.0.0.1:${services.port}`)
        .join(","),
      TESSARO_TEST_CA_FILE: services.caFile,
    };
    app = await startApp(sandbox, env, { wrapper: keyringWrapper(sandbox) });
    driver = app.driver;
    await saveApiKey(driver, "anthropic", `sk-ant-e2e-${randomBytes(12).toString("hex")}`);
    await saveApiKey(driver, "assemblyai", `aai-e2e-${randomBytes(12).toString("hex")}`);
  });

  after(async () => {
    await app?.stop();
    await local?.close();
    await speech?.close();
    await services?.close();
    sandbox?.cleanup();
  });

  it("refuses an address off this machine and tests and saves the local one", async () => {
    await clickButton(driver, "Settings");
    await find(driver, "//h2[normalize-space(.)='On this machine']");
    await typeInto("Model server address", "http://192.168.1.20:8080/v1");
    await typeInto("Model name", MODEL_NAME);
    await clickButton(driver, "Save", CARD);
    await waitForText(
      driver,
      "Model server address: Only addresses on this machine are accepted: http://127.0.0.1, " +
        "http://localhost or http://[::1], with any port and an optional path such as /v1.",
    );
    assert.deepEqual(await store("return s.localServices"), {
      modelUrl: "",
      modelName: "",
      speechUrl: "",
      speechModel: "",
    });

    await typeInto("Model server address", local.url);
    local.answer({ text: "Hi" });
    await clickButton(driver, "Test", CARD);
    await waitForText(driver, "The model answered: 200 OK");
    assert.equal(local.requests.length, 1);
    assert.deepEqual(
      [local.requests[0].model, local.requests[0].maxTokens, local.requests[0].authorization],
      [MODEL_NAME, 1, undefined],
    );
    await clickButton(driver, "Save", CARD);
    await waitForText(driver, "Saved");
    assert.deepEqual(await store("return s.localServices"), {
      modelUrl: `${local.url}`,
      modelName: MODEL_NAME,
      speechUrl: "",
      speechModel: "",
    });
    await clickButton(driver, "Close settings");
  });

  it("tests and saves the speech server beside the model server", async () => {
    await clickButton(driver, "Settings");
    await typeInto("Speech server address", "http://10.0.0.7:9000/v1");
    await typeInto("Speech model name", SPEECH_MODEL);
    await clickButton(driver, "Save", CARD);
    await waitForText(
      driver,
      "Speech server address: Only addresses on this machine are accepted: http://127.0.0.1, " +
        "http://localhost or http://[::1], with any port and an optional path such as /v1.",
    );
    assert.equal(speech.requests.length, 0);
    await typeInto("Speech server address", speech.url);
    await clickButton(driver, "Test Speech Server", CARD);
    await waitForText(driver, "The speech server answered: 200 OK");
    // Half a second of silence, as a WAV file.
    assert.equal(speech.requests.length, 1);
    assert.equal(speech.requests[0].seconds, 0.5);
    await clickButton(driver, "Save", CARD);
    await waitForText(driver, "Saved");
    assert.deepEqual(await store("return s.localServices"), {
      modelUrl: local.url,
      modelName: MODEL_NAME,
      speechUrl: speech.url,
      speechModel: SPEECH_MODEL,
    });
    await clickButton(driver, "Close settings");
  });

  it("transcribes the kept project on this machine from an ffmpeg-made file", async () => {
    await openProjectFile(driver, sandbox, projectPath, "Protected");
    await waitForText(driver, "Add interview transcripts to your project.");
    await find(driver, "//header//*[contains(@class,'local-mark')]", "the header's mark");
    // The cloud service is not offered for it, although its key is stored.
    assert.equal(await count(driver, buttonXPath("Select Files to Transcribe")), 0);

    const release = speech.hold();
    const asked = dialogRequests(sandbox).length;
    scriptDialog(sandbox, { paths: [mediaPath] });
    await clickButton(driver, "Transcribe on this machine");
    await waitForText(driver, "1 of 1: Transcribing on this machine…");
    await waitFor(async () => speech.requests.length === 2, { what: "the audio at the server" });
    release();
    const saved = await fileHolds(
      projectPath,
      (p) => p.transcripts.length === 1 && p,
      "the transcript on disk",
      { timeoutMs: 30000 },
    );
    assert.equal(dialogRequests(sandbox)[asked].title, "Select audio or video files");

    const request = speech.requests[1];
    assert.equal(request.path, "/v1/audio/transcriptions");
    assert.equal(request.headers.authorization, undefined);
    assert.ok(request.headers["content-length"], "the length was announced");
    assert.deepEqual(
      request.parts.map((p) => [p.name, p.filename, p.type]),
      [
        ["model", undefined, undefined],
        ["response_format", undefined, undefined],
        ["timestamp_granularities[]", undefined, undefined],
        ["timestamp_granularities[]", undefined, undefined],
        ["file", "audio.wav", "audio/wav"],
      ],
    );
    assert.deepEqual(
      request.parts.slice(0, 4).map((p) => p.data.toString()),
      [SPEECH_MODEL, "verbose_json", "word", "segment"],
    );
    // The sound of the whole file, as ffmpeg extracts it for the cloud service: 16 kHz mono.
    const file = request.parts[4].data;
    assert.equal(file.readUInt32LE(24), 16000);
    assert.equal(file.readUInt16LE(22), 1);
    assert.ok(Math.abs(request.seconds - SECONDS) < 0.1, `${request.seconds} s`);

    const [made] = saved.transcripts;
    assert.deepEqual(
      [made.sourceFileName, made.mediaFilePath, made.importMethod],
      ["Protected interview.mp4", mediaPath, "local"],
    );
    assert.deepEqual(
      made.speakers.map((s) => s.label),
      ["Speaker 1"],
    );
    assert.deepEqual(
      made.segments.map((s) => s.text),
      LINES,
    );
    assert.equal(made.words.length, LINES.join(" ").split(" ").length);
    assert.ok(Math.abs(made.segments.at(-1).endTime - SECONDS) < 0.1);
    assert.ok(Math.abs(made.durationSeconds - SECONDS) < 0.1);
    await waitForText(driver, "Transcribed on this machine");
  });

  it("marks the kept project and cuts it with the local model alone", async () => {
    await clickButton(driver, "Create Narrative", "//div[contains(@class,'view-actions')]");
    await find(driver, "//h1[normalize-space(.)='Create Narrative']");
    await find(driver, "//header//*[contains(@class,'local-mark')]", "the header's mark");
    await find(driver, "//select[@id='model-choice']/option", "the model list");
    const options = await driver.findElements(By.xpath("//select[@id='model-choice']/option"));
    assert.deepEqual(await Promise.all(options.map((o) => o.getText())), [
      `${MODEL_NAME} (on this machine)`,
    ]);
    await waitForText(driver, "Estimated cost: no cost");

    local.answer({ totalSeconds: 60 });
    const sent = local.requests.length;
    await clickButton(driver, "Generate Narrative");
    const saved = await fileHolds(
      projectPath,
      (p) => p.narratives.length === 1 && p,
      "the rough cut on disk",
      { timeoutMs: 30000 },
    );
    assert.equal(saved.narratives[0].modelChoice, `local:${MODEL_NAME}`);
    assert.equal(saved.settings.localOnly, true);
    const clips = saved.narratives[0].sections.flatMap((s) => s.clips);
    assert.ok(clips.length > 0);
    for (const clip of clips) assert.ok(LINES.includes(clip.quoteText), clip.quoteText);
    const request = local.requests[sent];
    assert.deepEqual(
      [request.path, request.model, request.maxTokens],
      ["/v1/chat/completions", MODEL_NAME, 128000],
    );
    assert.ok(request.user.includes(LINES[3]), "the transcript reached the local model");
  });

  it("picks soundbites and themes with the local model", async () => {
    local.answer("auto");
    const sent = local.requests.length;
    await store("s.setView('soundbites')");
    await click(driver, "//*[@role='tab' and starts-with(normalize-space(.), 'AI Soundbites')]");
    await clickButton(driver, "Generate AI Soundbites");
    await find(driver, buttonXPath("Regenerate AI Soundbites"), "the run to end");
    const saved = await fileHolds(
      projectPath,
      (p) => p.transcripts[0].soundbiteVersions.length === 2 && p.themeVersions && p,
      "a model version and a theme version",
      { timeoutMs: 30000 },
    );
    assert.equal(
      saved.transcripts[0].soundbiteVersions[1].label,
      `AI (${MODEL_NAME} (on this machine))`,
    );
    const bites = saved.transcripts[0].soundbiteVersions[1].soundbites;
    assert.ok(bites.length > 0);
    for (const bite of bites)
      assert.ok(
        LINES.some((line) => bite.text.includes(line)),
        bite.text,
      );
    const asked = local.requests.slice(sent);
    assert.ok(asked.length >= 2, "soundbites and themes went to the local model");
    for (const request of asked) assert.equal(request.model, MODEL_NAME);
  });

  it("offers only the speech server on this machine for the kept project", async () => {
    await store("s.setView('transcripts')");
    await find(driver, buttonXPath("Transcribe on this machine"));
    assert.equal(await count(driver, buttonXPath("Select Files to Transcribe")), 0);
  });

  it("exports the rough cut as an EDL", async () => {
    await clickButton(driver, "Export", "//nav[@aria-label='Workflow steps']");
    const edlPath = join(documentsFolder(sandbox, "Films"), "Protected - Rough Cut.edl");
    scriptDialog(sandbox, { paths: [edlPath] });
    await clickButton(driver, "Export EDL", "//section[@aria-label='Edit Decision List (EDL)']");
    const list = await waitFor(() => existsSync(edlPath) && readFileSync(edlPath, "utf8"), {
      what: edlPath,
    });
    const lines = list.split(/\r?\n/);
    assert.ok(lines[0].startsWith("TITLE: "), lines[0]);
    const named = lines.filter((line) => line.startsWith("* FROM CLIP NAME: "));
    assert.ok(named.length > 0, list);
    for (const line of named) assert.ok(line.includes("Protected interview.mp4"), line);
  });

  it("made no connection but to the local servers", async () => {
    await waitFor(async () => local.connections.length > 0, { what: "the local connections" });
    assert.ok(speech.connections.length > 0);
    for (const connection of [...local.connections, ...speech.connections]) {
      assert.ok(
        ["127.0.0.1", "::ffff:127.0.0.1"].includes(connection.remoteAddress ?? ""),
        `from ${connection.remoteAddress}`,
      );
    }
    // The fake cloud answers for every provider and the speech service: nothing reached it.
    assert.deepEqual(
      services.requests.map((r) => `${r.method} ${r.host}${r.path}`),
      [],
      "no request reached a cloud host",
    );
    assert.equal(cloudModel.requests.length, 0);
  });
});
