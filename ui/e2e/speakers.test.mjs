// Speakers named by the editor in the real application: the interviewer named and marked in
// every interview at once, a subject named; the project file, the rough-cut request, the edit
// decision list and the paper edit read the names; and a removed transcript put back by "Undo".
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { makeSandbox, scriptDialog, waitFor, writeGrantStore } from "./harness.mjs";
import { fakeModel } from "./fakeModel.mjs";
import {
  documentsFolder,
  emptyProject,
  fileHolds,
  readProject,
  writeProject,
} from "./projects.mjs";
import { startServices, startWithKeys } from "./services.mjs";
import { clickButton, find, screenshot, waitForText } from "./views-helpers.mjs";

const KEY = `sk-ant-e2e-${randomBytes(12).toString("hex")}`;

const QUESTION_ONE = "Thank you for sitting down with us today.";
const QUESTION_TWO = "Thank you for joining us this morning.";

function segment(transcriptId, n, speaker, text, startTime, endTime) {
  return {
    id: `${transcriptId}-s${n}`,
    speakerId: `${transcriptId}-${speaker}`,
    text,
    startTime,
    endTime,
    words: [],
  };
}

// Two interviews, each opened by an interviewer ("A") and answered by a subject ("B").
function interview(id, file, lines) {
  const segments = lines.map(([speaker, text, start, end], n) =>
    segment(id, n, speaker, text, start, end),
  );
  return {
    id,
    sourceFileName: file,
    mediaFilePath: `/media/${file}`,
    speakers: ["a", "b"].map((s) => ({
      id: `${id}-${s}`,
      label: s.toUpperCase(),
      name: s.toUpperCase(),
      role: "subject",
    })),
    segments,
    words: [],
    importMethod: "assemblyai",
    rawText: segments.map((s) => s.text).join(" "),
    durationSeconds: segments.at(-1).endTime,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
  };
}

function bite(t, n, fields = {}) {
  const s = t.segments[n];
  return {
    id: `${s.id}-bite`,
    transcriptId: t.id,
    sourceFileName: t.sourceFileName,
    speakerName: "B",
    speakerId: s.speakerId,
    text: s.text,
    startTime: s.startTime,
    endTime: s.endTime,
    durationSeconds: s.endTime - s.startTime,
    aiSelected: false,
    userSelected: false,
    ...fields,
  };
}

function clip(id, t, n) {
  const s = t.segments[n];
  return {
    id,
    transcriptId: t.id,
    sourceFileName: t.sourceFileName,
    speakerName: "B",
    quoteText: s.text,
    startTime: s.startTime,
    endTime: s.endTime,
    rationale: "Sets the scene.",
    durationSeconds: s.endTime - s.startTime,
    highlighted: false,
  };
}

function bakeryProject(path, exportFolder) {
  const one = interview("t1", "Interview_01.mov", [
    ["a", QUESTION_ONE, 0, 4],
    ["b", "My grandmother opened the bakery in 1952.", 4, 10],
    ["a", "What did she bake first?", 10, 13],
    ["b", "Rye bread, every morning at four.", 13, 20],
  ]);
  const two = interview("t2", "Interview_02.mov", [
    ["a", QUESTION_TWO, 0, 3],
    ["b", "The bakery was the heart of the street.", 3, 9],
    ["b", "Everyone came for the rye.", 9, 15],
  ]);
  one.soundbiteVersions = [
    {
      id: "sv-1",
      label: "Original Segments",
      soundbites: [bite(one, 1, { userSelected: true }), bite(one, 3)],
      createdAt: "2026-12-01T09:00:00.000Z",
      isSegmentBased: true,
      durationRange: null,
    },
  ];
  two.soundbiteVersions = [
    {
      id: "sv-2",
      label: "Original Segments",
      soundbites: [bite(two, 1, { userSelected: true }), bite(two, 2)],
      createdAt: "2026-12-01T09:00:00.000Z",
      isSegmentBased: true,
      durationRange: null,
    },
  ];
  const narrative = {
    id: "n1",
    createdAt: "2026-12-01T09:00:00.000Z",
    sections: [
      {
        id: "sec-1",
        title: "The shop",
        description: "How it began.",
        editorialRationale: "Start with the founding.",
        clips: [clip("c1", one, 1), clip("c2", two, 1)],
        durationSeconds: 12,
      },
    ],
    totalDurationSeconds: 12,
    editorialSummary: "A street and its bakery.",
    themes: [],
    modelChoice: "sonnet",
  };
  return emptyProject(path, {
    name: "Bakery",
    exportFolder,
    projectMode: "ai-cut",
    transcripts: [one, two],
    narratives: [narrative],
    currentNarrativeIndex: 0,
  });
}

// Written by hand: 25 fps, no words to snap to, the two files' reels told apart.
const EDL = [
  "TITLE: Bakery - Rough Cut",
  "FCM: NON-DROP FRAME",
  "",
  "001  INTERVIE AA/V  C        00:00:04:00 00:00:10:00 01:00:00:00 01:00:06:00",
  "* FROM CLIP NAME: Interview_01.mov",
  "* SPEAKER: Maria Lopez",
  "",
  "002  INTER002 AA/V  C        00:00:03:00 00:00:09:00 01:00:06:00 01:00:12:00",
  "* FROM CLIP NAME: Interview_02.mov",
  "* SPEAKER: B",
  "",
].join("\n");

describe("speakers", () => {
  let sandbox;
  let services;
  let model;
  let app;
  let driver;
  let projectPath;
  let exportsDir;

  const nameField = (label, file) =>
    find(driver, `//input[@aria-label='Name of speaker ${label} in ${file}']`, `name ${label}`);
  const rowOf = (label, file) =>
    `//li[.//input[@aria-label='Name of speaker ${label} in ${file}']]`;
  const typeName = async (label, file, name) => {
    const field = await nameField(label, file);
    const old = await field.getAttribute("value");
    await field.sendKeys(Key.END, ...Array(old.length).fill(Key.BACK_SPACE), name, Key.ENTER);
  };
  const toStep = async (step, heading) => {
    await clickButton(driver, step, "//nav[@aria-label='Workflow steps']");
    await find(driver, `//h1[normalize-space(.)='${heading}']`);
  };
  const speakersOnDisk = (p) =>
    p.transcripts.map((t) =>
      t.speakers.map((s) => `${s.name}/${s.role}${s.excluded ? "/out" : ""}`),
    );

  before(async () => {
    sandbox = makeSandbox();
    exportsDir = documentsFolder(sandbox, "Exports");
    projectPath = join(documentsFolder(sandbox, "Films"), "Bakery.tessaro");
    writeProject(projectPath, bakeryProject(projectPath, exportsDir));
    writeGrantStore(sandbox, { trees: [exportsDir] });
    services = await startServices(join(sandbox.root, "services"));
    model = fakeModel(services);
    model.answer({ totalSeconds: 20 });
    app = await startWithKeys(sandbox, services, {
      keys: { anthropic: KEY },
      path: projectPath,
      name: "Bakery",
      opened: (view) => find(view, "//nav[@aria-label='Workflow steps']"),
    });
    driver = app.driver;
  });

  after(async () => {
    await app?.stop();
    await services?.close();
    sandbox?.cleanup();
  });

  it("names the interviewer in every interview and the subject; the file holds them", async () => {
    await toStep("Create Narrative", "Create Narrative");
    await typeName("A", "Interview_01.mov", "Rosa Lind");
    await clickButton(driver, "Interviewer", rowOf("A", "Interview_01.mov"));
    await clickButton(driver, "Apply to all interviews", rowOf("A", "Interview_01.mov"));
    await typeName("B", "Interview_01.mov", "Maria Lopez");
    const onDisk = await fileHolds(
      projectPath,
      (p) =>
        p.transcripts[1].speakers[0].name === "Rosa Lind" &&
        p.transcripts[0].speakers[1].name === "Maria Lopez" &&
        p,
      "the names",
    );
    assert.deepEqual(speakersOnDisk(onDisk), [
      ["Rosa Lind/interviewer", "Maria Lopez/subject"],
      ["Rosa Lind/interviewer", "B/subject"],
    ]);
    // What already named her subject follows; the other interview's "B" is another person.
    assert.deepEqual(
      onDisk.narratives[0].sections[0].clips.map((c) => c.speakerName),
      ["Maria Lopez", "B"],
    );
    assert.deepEqual(
      onDisk.transcripts.map((t) => t.soundbiteVersions[0].soundbites.map((b) => b.speakerName)),
      [
        ["Maria Lopez", "Maria Lopez"],
        ["B", "B"],
      ],
    );
    assert.equal(
      await (await nameField("A", "Interview_02.mov")).getAttribute("value"),
      "Rosa Lind",
    );
    await screenshot(driver, "speakers-card");
  });

  it("writes the subject's name into the edit decision list and the paper edit", async () => {
    await toStep("Export", "Export");
    const card = (title) => `//section[@aria-label='${title}']`;
    for (const [button, scope, name] of [
      ["Export EDL", card("Edit Decision List (EDL)"), "Bakery - Rough Cut.edl"],
      ["Export Paper Edit", card("Paper Edit (Text)"), "Bakery - Paper Edit.txt"],
    ]) {
      const path = join(exportsDir, name);
      scriptDialog(sandbox, { paths: [path] });
      await clickButton(driver, button, scope);
      await waitFor(() => existsSync(path) && readFileSync(path, "utf8").length > 0, {
        what: path,
      });
    }
    assert.equal(readFileSync(join(exportsDir, "Bakery - Rough Cut.edl"), "utf8"), EDL);
    const paper = readFileSync(join(exportsDir, "Bakery - Paper Edit.txt"), "utf8");
    for (const line of [
      "  Maria Lopez: 6s (50.0%)",
      "  B: 6s (50.0%)",
      "  1. [Maria Lopez] Interview_01.mov",
      "  2. [B] Interview_02.mov",
    ])
      assert.ok(paper.split("\n").includes(line), `paper edit has "${line}"`);
  });

  it("removes a transcript at once and puts it back exactly with Undo", async () => {
    await toStep("Transcripts", "Transcripts");
    // The reader shows the same speakers, and each line's speaker as a picker.
    await clickButton(driver, "Read transcript of Interview_01.mov");
    const picker = await find(
      driver,
      "//select[@aria-label='Speaker of the segment at 00:00:04']",
      "the line's speaker",
    );
    assert.equal(await picker.getAttribute("value"), "t1-b");
    await screenshot(driver, "reader-speakers", 300);
    await clickButton(driver, "Read transcript of Interview_01.mov");
    const before = readProject(projectPath).transcripts;
    const inMemory = () =>
      driver.executeScript(
        "return JSON.stringify(window.__tessaro_store__.getState().currentProject().transcripts)",
      );
    await clickButton(driver, "Remove Interview_02.mov");
    await waitForText(
      driver,
      "Removed Interview_02.mov with 2 soundbites (1 starred). 1 clip in the rough cuts still quotes it.",
    );
    assert.deepEqual(
      JSON.parse(await inMemory()).map((t) => t.id),
      ["t1"],
    );
    // The removal is saved: the guard lets the file lose what was removed on purpose.
    await fileHolds(
      projectPath,
      (file) => file.transcripts.length === 1 && file.transcripts[0].id === "t1",
      "the file without the removed transcript",
    );
    await clickButton(driver, "Undo");
    assert.deepEqual(JSON.parse(await inMemory()), before);
    assert.equal(
      (await driver.findElements(By.xpath("//button[normalize-space(.)='Undo']"))).length,
      0,
    );
    await fileHolds(
      projectPath,
      (file) => JSON.stringify(file.transcripts) === JSON.stringify(before),
      "the file with the transcript put back",
    );
  });

  it("sends no line of the interviewer and names her in the rule of the system text", async () => {
    await toStep("Create Narrative", "Create Narrative");
    const sent = model.requests.length;
    await clickButton(driver, "Generate Narrative");
    await waitFor(() => model.requests.length > sent, { what: "the rough-cut request" });
    const request = model.requests[sent];
    assert.ok(
      request.system.includes(
        "\n- Never include dialogue from these interviewer/excluded speakers: Rosa Lind. They must NOT appear in the narrative.",
      ),
    );
    for (const question of [QUESTION_ONE, QUESTION_TWO, "What did she bake first?"])
      assert.ok(!request.user.includes(question), `"${question}" is not sent`);
    assert.ok(request.user.includes("Speakers: Maria Lopez\n"));
    assert.ok(request.user.includes("s] Maria Lopez: My grandmother opened the bakery in 1952.\n"));
    assert.ok(request.user.includes("s] B: The bakery was the heart of the street.\n"));
    await fileHolds(projectPath, (p) => p.narratives.length === 2, "the new rough cut", {
      timeoutMs: 30000,
    });
  });
});
