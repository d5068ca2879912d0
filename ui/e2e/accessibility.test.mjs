// Accessibility in the real application: axe-core (which test builds hand to the page under
// --automation with TESSARO_TEST_AUDIT=1) checks every view and dialog an editor meets, and a
// keyboard alone takes the editor from the home view to a written edit decision list.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { makeSandbox, scriptDialog, startApp, waitFor } from "./harness.mjs";
import {
  clip,
  documentsFolder,
  emptyProject,
  interview,
  section,
  writeProject,
} from "./projects.mjs";
import { HOSTS, fixture, keyringWrapper, reply } from "./services.mjs";
import { startUpdateServer } from "./updateServer.mjs";
import {
  buttonXPath,
  click,
  clickButton,
  dialogXPath,
  find,
  openProjectFile,
  rereadKeyStatus,
  saveApiKey,
  screenshot,
  waitForText,
  waitGone,
} from "./views-helpers.mjs";

const LINES = {
  ana: [
    "We heard the siren just after midnight.",
    "My father went down to the barn to move the animals.",
    "By two o'clock the water was at the door.",
    "The neighbours came with a boat before dawn.",
  ],
  ben: [
    "The river had been rising for three days.",
    "I told them to leave, but the farm was everything.",
    "When the water went down the fields were gone.",
    "Some families never came back.",
  ],
};

const ana = interview("tr-ana", "ana.mov", "Ana", LINES.ana);
const ben = interview("tr-ben", "ben.mov", "Ben", LINES.ben);

const cut = {
  id: "nar-1",
  createdAt: "2026-12-01T09:30:00.000Z",
  sections: [
    section("s-warning", "The Warning", [clip("c1", ben, 0), clip("c2", ana, 0)], {
      narration: { text: "Nobody slept that night.", estimatedDurationSeconds: 6 },
    }),
    section("s-night", "The Night", [clip("c3", ana, 1), clip("c4", ana, 2)]),
    section("s-after", "Starting Over", [clip("c5", ben, 2)]),
  ],
  totalDurationSeconds: 25,
  editorialSummary: "A flood told by a father and a daughter.",
  themes: [{ name: "Home", clipIds: ["c1"] }, { name: "Loss" }],
  reserveClips: [
    {
      transcriptId: ana.id,
      sourceFileName: ana.sourceFileName,
      speakerName: "Ana",
      quoteText: LINES.ana[3],
      startTime: 18,
      endTime: 23,
      durationSeconds: 5,
      whyCut: "Said better elsewhere.",
      suggestedPlacement: "Before: Starting Over",
    },
  ],
  modelChoice: "sonnet",
};

/** The violations of impact "serious" or "critical" axe finds in the page as it is now. */
async function seriousViolations(driver) {
  const found = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    if (typeof window.axe === "undefined") return done({ error: "no audit in this page" });
    window.axe
      .run(document, { resultTypes: ["violations"] })
      .then((result) => done({ violations: result.violations
        .filter((v) => v.impact === "serious" || v.impact === "critical")
        .map((v) => ({ id: v.id, impact: v.impact, help: v.help,
          nodes: v.nodes.map((n) => n.target.join(" ") + " :: " + n.failureSummary) })) }))
      .catch((error) => done({ error: String(error) }));`);
  assert.equal(found.error, undefined);
  return found.violations;
}

async function audit(driver, view) {
  // Transitions and fades settle before the check reads colours.
  await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1]; setTimeout(done, 400);`,
  );
  await screenshot(driver, `audit-${view.replace(/[^a-z]+/g, "-")}`);
  const violations = await seriousViolations(driver);
  assert.deepEqual(violations, [], `${view}: ${JSON.stringify(violations, null, 2)}`);
}

describe("accessibility of every view", () => {
  let sandbox;
  let server;
  let app;
  let driver;
  let films;
  let path;

  const keys = (...sequence) =>
    driver
      .actions()
      .sendKeys(...sequence)
      .perform();
  /**
   * Presses Tab until the focused control is named `name` (its accessible label or its text; a
   * pattern matches it in part), optionally also matching `selector`; fails when the focus went
   * round without finding it.
   */
  async function tabTo(name, selector = "*") {
    for (let presses = 0; presses < 200; presses++) {
      await keys(Key.TAB);
      const here = await driver.executeScript(
        `const e = document.activeElement;
         if (!e || !e.matches(arguments[0])) return null;
         return (e.getAttribute("aria-label") || e.textContent || "").trim();`,
        selector,
      );
      if (here !== null && (name instanceof RegExp ? name.test(here) : here === name)) return;
    }
    assert.fail(`Tab never reached ${name}`);
  }
  const store = (script) => driver.executeScript(`const s = window.__tessaro_store__; ${script}`);

  before(async () => {
    sandbox = makeSandbox();
    films = documentsFolder(sandbox, "Films");
    path = join(films, "Flood.tessaro");
    writeProject(
      path,
      emptyProject(path, {
        name: "Flood",
        projectMode: "both",
        transcripts: [ana, ben],
        narratives: [cut],
        currentNarrativeIndex: 0,
        themeVersions: [
          {
            id: "tv-1",
            label: "Claude Sonnet 4.6 — Dec 2",
            createdAt: "2026-12-02T05:06:07.000Z",
            modelChoice: "sonnet",
            themes: [
              { name: "Home", segments: [{ transcriptId: ana.id, startTime: 0, endTime: 5 }] },
            ],
          },
        ],
        activeThemeVersionIndex: 0,
      }),
    );
    server = await startUpdateServer(join(sandbox.root, "update-host"), {
      version: "99.1.0",
      image: Buffer.from("not really an image"),
      notes: "Faster saves.",
    });
    // One file the fake speech service transcribes and one it fails, for a finished batch.
    const tone = ["-v", "error", "-f", "lavfi", "-i", "sine=frequency=330:duration=1"];
    for (const name of ["harbour.wav", "gulls.wav"])
      execFileSync("ffmpeg", [...tone, "-c:a", "pcm_s16le", join(films, name)]);
    let uploads = 0;
    server.route("POST", HOSTS.assemblyai, "/v2/upload", () =>
      reply(200, { upload_url: `https://${HOSTS.assemblyaiUpload}/upload/a11y-${++uploads}` })(),
    );
    server.route("POST", HOSTS.assemblyai, "/v2/transcript", (request) =>
      reply(200, { id: `job-${request.json().audio_url.split("-").at(-1)}` })(),
    );
    server.route(
      "GET",
      HOSTS.assemblyai,
      "/v2/transcript/job-1",
      reply(
        200,
        JSON.parse(fixture("speech/transcript_completed_speaker_labels.openapi-example.json")),
      ),
    );
    server.route(
      "GET",
      HOSTS.assemblyai,
      "/v2/transcript/job-2",
      reply(200, {
        id: "job-2",
        status: "error",
        error: "Download error, unable to download the file",
      }),
    );
    // The test build hands the page its audit only when asked.
    app = await startApp(
      sandbox,
      { ...server.env, TESSARO_TEST_AUDIT: "1" },
      { wrapper: keyringWrapper(sandbox) },
    );
    driver = app.driver;
    await saveApiKey(driver, "assemblyai", "aai-a11y");
  });

  after(async () => {
    await app?.stop();
    await server?.close();
    sandbox?.cleanup();
  });

  it("finds nothing serious in the home view, the update offer and a new project", async () => {
    await waitForText(driver, "No projects yet. Create one to get started.");
    await audit(driver, "home, empty");
    await clickButton(driver, "Update available");
    await find(driver, dialogXPath("Update available — v99.1.0"), "the update offer");
    await audit(driver, "update dialog");
    await keys(Key.ESCAPE);
    await waitGone(driver, dialogXPath("Update available — v99.1.0"));

    await clickButton(driver, "New Project");
    await waitForText(driver, "Workflow Mode");
    await audit(driver, "new project");
    await clickButton(driver, "Cancel");
    await clickButton(driver, "Settings");
    await find(driver, "//h1[normalize-space(.)='Settings']", "settings");
    await audit(driver, "settings");
    await clickButton(driver, "Close settings");
  });

  it("finds nothing serious in the home list and its confirm dialog", async () => {
    await openProjectFile(driver, sandbox, path, "Flood");
    await waitForText(driver, "Editorial Approach");
    await click(driver, "//button[contains(@class,'brand')]", "the brand");
    await find(driver, buttonXPath("Delete Flood"));
    await audit(driver, "home with a project");
    await clickButton(driver, "Delete Flood");
    await find(driver, "//*[@role='alertdialog' or @role='dialog']", "the confirm dialog");
    await audit(driver, "confirm dialog");
    await clickButton(driver, "Cancel");
    await waitGone(driver, "//*[@role='alertdialog' or @role='dialog']");
  });

  it("takes the editor from home to a written edit decision list with the keyboard alone", async () => {
    const edl = join(films, "Flood - Rough Cut.edl");
    await find(driver, buttonXPath("Delete Flood"));
    await tabTo(/^Flood/, ".project-open");
    await keys(Key.ENTER);
    await waitForText(driver, "Editorial Approach");
    await tabTo("Export", "nav[aria-label='Workflow steps'] button");
    await keys(Key.ENTER);
    await waitForText(
      driver,
      "Export your project as timelines, documents, or individual transcripts.",
    );
    scriptDialog(sandbox, { paths: [edl] });
    await tabTo("Export EDL");
    await keys(Key.ENTER);
    const text = await waitFor(() => existsSync(edl) && readFileSync(edl, "utf8"), { what: edl });
    assert.equal(
      text,
      [
        "TITLE: Flood - Rough Cut",
        "FCM: NON-DROP FRAME",
        "",
        "001  BEN      AA/V  C        00:00:00:00 00:00:05:00 01:00:00:00 01:00:05:00",
        "* FROM CLIP NAME: ben",
        "* SPEAKER: Ben",
        "",
        "002  ANA      AA/V  C        00:00:00:00 00:00:05:00 01:00:05:00 01:00:10:00",
        "* FROM CLIP NAME: ana",
        "* SPEAKER: Ana",
        "",
        "003  ANA      AA/V  C        00:00:06:00 00:00:11:00 01:00:10:00 01:00:15:00",
        "* FROM CLIP NAME: ana",
        "* SPEAKER: Ana",
        "",
        "004  ANA      AA/V  C        00:00:12:00 00:00:17:00 01:00:15:00 01:00:20:00",
        "* FROM CLIP NAME: ana",
        "* SPEAKER: Ana",
        "",
        "005  BEN      AA/V  C        00:00:12:00 00:00:17:00 01:00:20:00 01:00:25:00",
        "* FROM CLIP NAME: ben",
        "* SPEAKER: Ben",
        "",
      ].join("\n"),
    );
  });

  it("finds nothing serious in the transcripts view with a finished batch and the reader", async () => {
    await rereadKeyStatus(driver);
    await store(`s.getState().setView("transcripts")`);
    scriptDialog(sandbox, { paths: [join(films, "harbour.wav"), join(films, "gulls.wav")] });
    await clickButton(driver, "Select Files to Transcribe");
    await waitForText(driver, "Processing Queue (1 of 2 complete)");
    await find(driver, buttonXPath("Clear"), "the finished batch");
    await clickButton(driver, "Read transcript of ana.mov");
    await waitForText(driver, LINES.ana[0]);
    await audit(driver, "transcripts with batch and reader");
  });

  it("finds nothing serious in create narrative, the narrative with its reserve, soundbites and export", async () => {
    await store(`s.getState().setView("create-narrative")`);
    await waitForText(driver, "Generation Options");
    await audit(driver, "create narrative");

    await store(`s.getState().setView("narrative")`);
    await click(driver, "//button[contains(normalize-space(.),'Reserve Material')]", "reserve");
    await clickButton(driver, "Clips (1)");
    await waitForText(driver, "Why cut: Said better elsewhere.");
    await audit(driver, "narrative with reserve");

    await store(`s.getState().setView("soundbites")`);
    await waitForText(driver, LINES.ana[0]);
    await audit(driver, "soundbites");

    await store(`s.getState().setView("export")`);
    await click(driver, "//button[.//*[normalize-space(.)='Timeline Settings']]", "settings");
    await waitForText(driver, "Offline Clips");
    await audit(driver, "export with timeline settings");
  });
});
