// The language model on this machine in the real application: set up in Settings, a project
// kept on this machine gets its rough cut from an OpenAI-compatible chat server on loopback
// (plain HTTP, answered by the shared fake model), the cloud speech service is refused for it,
// and no connection goes anywhere but the local server, although cloud keys are stored.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { dialogRequests, makeSandbox, startApp, waitFor } from "./harness.mjs";
import { fakeModel, startLocalChatServer } from "./fakeModel.mjs";
import { documentsFolder, emptyProject, fileHolds, writeProject } from "./projects.mjs";
import { HOSTS, keyringWrapper, startServices } from "./services.mjs";
import {
  bodyText,
  buttonXPath,
  click,
  clickButton,
  find,
  openProjectFile,
  saveApiKey,
  waitForText,
} from "./views-helpers.mjs";

const LINES = [
  "The siren went off just after midnight.",
  "My father woke us and we carried the dog upstairs.",
  "By two the water was at the kitchen window.",
  "We sat on the roof and listened to the river.",
  "The boat came for us when it was light.",
  "Everything downstairs was brown and quiet.",
  "The neighbours brought soup for a week.",
  "Nobody asked if we would stay; we just started.",
  "We tore out the floors ourselves.",
  "My mother kept the photographs in the freezer to dry them.",
];

const MODEL_NAME = "qwen3:8b";
// The settings card of the servers on this machine.
const CARD = "//*[contains(@class,'local-card')]";

function transcript() {
  const segments = LINES.map((text, i) => ({
    id: `s${i}`,
    speakerId: "A",
    text,
    startTime: i * 12,
    endTime: i * 12 + 12,
    words: [],
  }));
  return {
    id: "t-ana",
    sourceFileName: "ana.mp4",
    mediaFilePath: "/media/ana.mp4",
    speakers: [{ id: "A", label: "A", name: "Ana", role: "subject" }],
    segments,
    words: [],
    importMethod: "srt",
    rawText: LINES.join(" "),
    durationSeconds: 120,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: -1,
  };
}

describe("the model on this machine", () => {
  let sandbox;
  let services;
  let cloudModel;
  let local;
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
        transcripts: [transcript()],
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

  it("marks the kept project and cuts it with the local model alone", async () => {
    await openProjectFile(driver, sandbox, projectPath, "Protected");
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

  it("refuses the cloud speech service for the kept project", async () => {
    await store("s.setView('transcripts')");
    const asked = dialogRequests(sandbox).length;
    await clickButton(driver, "Select Files to Transcribe");
    await find(
      driver,
      "//*[@role='alertdialog' or @role='dialog'][.//*[contains(., 'Kept on this machine')]]",
    );
    assert.ok(
      (await bodyText(driver)).includes(
        'This project is set to "Keep this project on this machine": it is not sent to cloud services.',
      ),
    );
    assert.equal(dialogRequests(sandbox).length, asked, "no file dialog was opened");
  });

  it("made no connection but to the local server", async () => {
    await waitFor(async () => local.connections.length > 0, { what: "the local connections" });
    for (const connection of local.connections) {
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
