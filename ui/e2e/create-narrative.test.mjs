// The create-narrative view in the real application: rough cuts generated through each of the
// three providers' request formats by the fake language model, the duration retries shown while
// they run, an answer wrapped in prose, and the two failures, each checked in the project file.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { makeSandbox, waitFor } from "./harness.mjs";
import { fakeModel } from "./fakeModel.mjs";
import {
  FLOOD_LINES,
  documentsFolder,
  emptyProject,
  fileHolds,
  readProject,
  writeProject,
} from "./projects.mjs";
import { startServices, startWithKeys } from "./services.mjs";
import {
  bodyText,
  buttonXPath,
  click,
  clickButton,
  find,
  screenshot,
  waitForText,
} from "./views-helpers.mjs";

const KEYS = {
  anthropic: `sk-ant-e2e-${randomBytes(12).toString("hex")}`,
  google: `AIza-e2e-${randomBytes(12).toString("hex")}`,
  openai: `sk-proj-e2e-${randomBytes(12).toString("hex")}`,
};

const LINES = FLOOD_LINES;

const OTHER_LINES = [
  "I drove the council truck that whole winter.",
  "Sandbags were stacked along Mill Lane by evening.",
  "Radios kept cutting out near the bridge.",
  "Volunteers from three villages turned up unasked.",
  "Pumps ran for eleven days straight.",
  "Old Harris refused to leave his bakery.",
  "Farmers lent tractors to haul furniture out.",
  "Mud dried into a crust on every wall.",
  "Children painted murals over the boarded shops.",
  "A charity fund opened within one fortnight.",
  "Engineers surveyed the embankment twice that summer.",
  "Planning meetings filled the village hall weekly.",
  "New flood gates arrived from Rotterdam.",
  "Premiums doubled, then tripled, across town.",
  "Some streets were simply never rebuilt.",
  "Tourists still photograph the high-water plaque.",
  "Teenagers today barely remember any of it.",
  "Memorial benches line that riverside path.",
  "Every autumn volunteers clear those drains.",
  "Honestly, preparation became part of local identity.",
];

// Two interviews of twenty twelve-second sentences, one segment each: 480 s of material.
function transcript(id, file, speaker, lines) {
  const segments = lines.map((text, i) => ({
    id: `${id}-s${i}`,
    speakerId: `${id}-A`,
    text,
    startTime: i * 12,
    endTime: i * 12 + 12,
    words: [],
  }));
  return {
    id,
    sourceFileName: file,
    mediaFilePath: `/media/${file}`,
    speakers: [{ id: `${id}-A`, label: "A", name: speaker, role: "subject" }],
    segments,
    words: [],
    importMethod: "srt",
    rawText: segments.map((s) => s.text).join(" "),
    durationSeconds: 240,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: -1,
  };
}

const ARC_FIRST_LINES = {
  "Three-Act": "Structure the narrative using a classic Three-Act framework:",
  Parallel: "Structure the narrative by interweaving multiple subjects' perspectives:",
  Thematic: "Structure the narrative by themes rather than chronology or character:",
  Chronological: "Structure the narrative chronologically:",
};

describe("create-narrative view", () => {
  let sandbox;
  let services;
  let model;
  let app;
  let driver;
  let projectPath;
  const quotes = new Set();
  // Requests of the fake model may be held at the door until the test lets them through.
  let arrivals = 0;
  const held = new Map();
  const holding = new Set();
  const hold = (n) => holding.add(n);
  const releaseRequest = async (n) => {
    await waitFor(() => held.has(n), { what: `request ${n} to arrive` });
    held.get(n)();
  };

  const onDisk = () => readProject(projectPath);
  const store = (script) =>
    driver.executeScript(`const s = window.__tessaro_store__.getState(); ${script}`);
  const createViewShown = async () =>
    (await driver.findElements(By.xpath("//h1[normalize-space(.)='Create Narrative']"))).length > 0;

  const toCreateView = async () => {
    if (!(await createViewShown()))
      await clickButton(driver, "Create Narrative", "//nav[@aria-label='Workflow steps']");
    await find(driver, "//h1[normalize-space(.)='Create Narrative']");
  };
  const chooseModel = async (key) =>
    click(driver, `//select[@id='model-choice']/option[@value='${key}']`, `model ${key}`);
  const chip = (group, name) =>
    clickButton(driver, name, `//*[@role='group' and .//*[normalize-space(.)='${group}']]`);
  const generate = () => clickButton(driver, "Generate Narrative");
  // The failure box's title and message.
  const failure = async () => {
    const box = await find(
      driver,
      "//*[@role='alert' and .//*[normalize-space(.)='Generation Failed']]",
      "the failure box",
    );
    return driver.executeScript(
      "return [...arguments[0].querySelectorAll('p')].map((p) => p.textContent)",
      box,
    );
  };
  // Waits for the view to leave for the narrative view and for the new version on disk.
  const versionSaved = async (count) => {
    await waitFor(async () => (await store("return s.currentView")) === "narrative", {
      timeoutMs: 30000,
      what: "the narrative view",
    });
    return fileHolds(projectPath, (p) => p.narratives.length === count && p, `${count} narratives`);
  };

  before(async () => {
    sandbox = makeSandbox();
    projectPath = join(documentsFolder(sandbox, "Films"), "Flood.tessaro");
    const transcripts = [
      transcript("t-ana", "ana.mp4", "Ana", LINES),
      transcript("t-ben", "ben.mov", "Ben", OTHER_LINES),
    ];
    for (const t of transcripts) for (const s of t.segments) quotes.add(s.text);
    writeProject(
      projectPath,
      emptyProject(projectPath, { name: "Flood", projectMode: "ai-cut", transcripts }),
    );

    services = await startServices(join(sandbox.root, "services"));
    model = fakeModel({
      route: (method, host, path, handler) =>
        services.route(method, host, path, async (request, res) => {
          const n = ++arrivals;
          if (holding.has(n)) await new Promise((resolve) => held.set(n, resolve));
          return handler(request, res);
        }),
    });
    app = await startWithKeys(sandbox, services, {
      keys: KEYS,
      path: projectPath,
      name: "Flood",
      // A project with transcripts and no cut yet opens into the create view.
      opened: (view) => find(view, "//h1[normalize-space(.)='Create Narrative']"),
    });
    driver = app.driver;
    // Closing the settings view returns to the create view.
    await find(driver, "//h1[normalize-space(.)='Create Narrative']");
  });

  after(async () => {
    for (const release of held.values()) release();
    await app?.stop();
    await services?.close();
    sandbox?.cleanup();
  });

  it("offers the three keyed models and estimates the cost of the chosen one", async () => {
    const options = await driver.findElements(By.xpath("//select[@id='model-choice']/option"));
    assert.deepEqual(await Promise.all(options.map((o) => o.getText())), [
      "Claude Sonnet 4.6 — Balanced",
      "Gemini 3.1 Pro — Google's best",
      "GPT-5.4 — OpenAI, 1M context",
    ]);
    // Raw text of both interviews plus the prompt's overhead, four characters a token.
    const characters = onDisk().transcripts.reduce((sum, t) => sum + t.rawText.length, 0);
    const tokens = Math.ceil((characters + 2000) / 4);
    const dollars = (tokens / 1e6) * 3 + 1.92;
    await waitForText(
      driver,
      `Estimated cost: ~$${dollars.toFixed(2)} (~${Math.round(tokens / 1000)}K input tokens)`,
    );
    await chip("Tone", "Intimate");
    await chip("Story Structure", "Three-Act");
    await screenshot(driver, "create-narrative");
    const narration = await find(
      driver,
      "//input[@type='checkbox' and @aria-labelledby='narration-label']",
    );
    await narration.click();
    assert.equal(await narration.isSelected(), true);
    await screenshot(driver, "create-narrative-options", 700);
    await narration.click();
    assert.equal(await narration.isSelected(), false);
  });

  for (const [index, [key, provider, modelId, arc]] of [
    ["sonnet", "anthropic", "claude-sonnet-4-6", "Three-Act"],
    ["gemini-pro", "google", "gemini-3.1-pro-preview", "Parallel"],
    ["gpt", "openai", "gpt-5.4", "Thematic"],
  ].entries()) {
    it(`generates through ${provider} with the ${arc} structure`, async () => {
      model.answer({ totalSeconds: 100 });
      const sent = model.requests.length;
      await toCreateView();
      await chooseModel(key);
      await chip("Story Structure", arc);
      await chip("Target Length", "Auto");
      await generate();

      const saved = await versionSaved(index + 1);
      assert.equal(model.requests.length, sent + 1);
      const request = model.requests.at(-1);
      assert.deepEqual(
        [request.provider, request.model, request.maxTokens],
        [provider, modelId, 128000],
      );
      assert.ok(
        request.system.includes(ARC_FIRST_LINES[arc]),
        "the structure reaches the system text",
      );
      for (const other of Object.keys(ARC_FIRST_LINES).filter((a) => a !== arc))
        assert.ok(!request.system.includes(ARC_FIRST_LINES[other]));

      assert.equal(saved.currentNarrativeIndex, index);
      const version = saved.narratives[index];
      assert.equal(version.modelChoice, key);
      const clips = version.sections.flatMap((s) => s.clips);
      assert.ok(clips.length > 0);
      for (const clip of clips)
        assert.ok(quotes.has(clip.quoteText), `a real line: ${clip.quoteText}`);
      assert.deepEqual(saved.lastNarrativeConfig, {
        targetLengthSeconds: 0,
        modelChoice: key,
        enableNarration: false,
        storyArcId: { "Three-Act": "three-act", Parallel: "parallel", Thematic: "thematic" }[arc],
      });
      assert.equal(saved.context.tone, "Intimate");
      // A backup beside the project holds the new version.
      const backups = readdirSync(join(projectPath, "..")).filter((f) =>
        /^Flood\..*\.narrative\.tessaro\.bak$/.test(f),
      );
      assert.ok(backups.length > 0, "a narrative backup");
      const newest = backups.sort().at(-1);
      const backup = readProject(join(projectPath, "..", newest));
      assert.equal(backup.narratives.length, index + 1);
    });
  }

  it("shows each duration retry while the cut misses a 5-minute target", async () => {
    model.answer({ totalSeconds: 60 }, { totalSeconds: 60 }, { totalSeconds: 300 });
    const first = arrivals + 1;
    hold(first + 1);
    hold(first + 2);
    await toCreateView();
    await chooseModel("sonnet");
    await chip("Story Structure", "Chronological");
    await chip("Target Length", "5 min");
    await generate();

    const panel = "//*[@aria-label='Generating Narrative']//*[@role='status']";
    await waitFor(
      async () =>
        (await (await find(driver, panel)).getText()) === "Duration was off — retrying (1/2)...",
      { what: "the first retry shown" },
    );
    await screenshot(driver, "create-narrative-generating");
    await releaseRequest(first + 1);
    await waitFor(
      async () =>
        (await (await find(driver, panel)).getText()) === "Duration was off — retrying (2/2)...",
      { what: "the second retry shown" },
    );
    await releaseRequest(first + 2);

    const saved = await versionSaved(4);
    const [, second, third] = model.requests.slice(-3);
    assert.match(
      second.system + second.user,
      /DURATION ERROR: You generated 60 seconds of clips but the target is 300 seconds/,
    );
    assert.ok(third.system.includes(ARC_FIRST_LINES.Chronological));
    const total = saved.narratives[3].totalDurationSeconds;
    assert.ok(total >= 255 && total <= 345, `total ${total} within 15 % of 300`);
    assert.equal(saved.lastNarrativeConfig.targetLengthSeconds, 300);
  });

  it("reads a cut wrapped in prose and a fenced block", async () => {
    model.answer({ totalSeconds: 120, fenced: true });
    await toCreateView();
    await chip("Target Length", "Auto");
    await generate();
    const saved = await versionSaved(5);
    assert.ok(saved.narratives[4].sections.length > 0);
    assert.equal(saved.currentNarrativeIndex, 4);
  });

  it("shows a broken answer's parse failure and leaves the project file as it was", async () => {
    model.answer({ text: '{"editorialSummary": "cut", "sections": [ {"title": ' });
    await toCreateView();
    // The options as stored: nothing new to store before the request.
    const text = readFileSync(projectPath, "utf8");
    await generate();
    const [title, message] = await failure();
    assert.equal(title, "Generation Failed");
    assert.match(message, /^Failed to parse narrative response\. /);
    assert.equal(await store("return s.currentView"), "create-narrative");
    assert.equal(await store("return s.isDirty"), false);
    assert.equal(readFileSync(projectPath, "utf8"), text);
    await screenshot(driver, "create-narrative-failed");
  });

  it("shows a provider's error in the failure box and keeps the options for another try", async () => {
    model.answer({ status: 500, error: "overloaded" });
    await chooseModel("gpt");
    await chip("Story Structure", "Parallel");
    await generate();
    await waitFor(async () => (await failure())[1].startsWith("OpenAI error"), {
      what: "the provider's error",
    });
    assert.deepEqual(await failure(), [
      "Generation Failed",
      'OpenAI error (500 Internal Server Error): {"error":{"message":"overloaded"}}',
    ]);
    const pressed = await driver.findElements(By.xpath("//button[@aria-pressed='true']"));
    assert.deepEqual(await Promise.all(pressed.map((b) => b.getText())), [
      "Intimate",
      "Auto",
      "Parallel",
    ]);
    assert.equal(
      await (await find(driver, "//select[@id='model-choice']")).getAttribute("value"),
      "gpt",
    );
    await fileHolds(projectPath, (p) => p.lastNarrativeConfig.modelChoice === "gpt", "the options");
    assert.equal(onDisk().narratives.length, 5);
    assert.ok(!(await bodyText(driver)).includes("Generating Narrative"));
    assert.ok(await (await find(driver, buttonXPath("Generate Narrative"))).isEnabled());
  });
});
