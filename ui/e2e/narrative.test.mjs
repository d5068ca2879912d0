// The narrative view in the real application: a project file holding a rough cut with reserve
// material is opened from disk, a section is moved with Alt+Down and a clip dragged with the
// pointer, reserve material is pulled in, a change undone, a revision asked of the fake model,
// and the first version shown again. After each change the file on disk holds exactly that cut.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { makeSandbox, startApp, waitFor } from "./harness.mjs";
import { fakeModel } from "./fakeModel.mjs";
import {
  clip,
  documentsFolder,
  emptyProject,
  fileHolds,
  interview,
  section,
  writeProject,
} from "./projects.mjs";
import { keyringWrapper, startServices } from "./services.mjs";
import {
  buttonXPath,
  clickButton,
  find,
  nativeControls,
  openProjectFile,
  rereadKeyStatus,
  saveApiKey,
  screenshot,
  waitForText,
} from "./views-helpers.mjs";

const ANA = [
  "We heard the siren just after midnight.",
  "My father went down to the barn to move the animals.",
  "By two o'clock the water was at the door.",
  "We carried the photographs upstairs first.",
  "The neighbours came with a boat before dawn.",
  "Nobody in the village had seen anything like it.",
];
const BEN = [
  "The river had been rising for three days.",
  "I told them to leave, but the farm was everything.",
  "When the water went down the fields were gone.",
  "We rebuilt the barn that summer, board by board.",
  "Every spring now I watch the river differently.",
  "Some families never came back.",
];

const transcripts = [
  interview("tr-ana", "ana.mov", "Ana", ANA),
  interview("tr-ben", "ben.mov", "Ben", BEN),
];

function reserveClip(transcript, line, suggestedPlacement) {
  const { transcriptId, sourceFileName, speakerName, quoteText, startTime, endTime } = clip(
    "",
    transcript,
    line,
  );
  return {
    transcriptId,
    sourceFileName,
    speakerName,
    quoteText,
    startTime,
    endTime,
    durationSeconds: endTime - startTime,
    whyCut: "Said better elsewhere.",
    suggestedPlacement,
  };
}

const [ana, ben] = transcripts;
const firstCut = {
  id: "nar-1",
  createdAt: "2026-12-01T09:30:00.000Z",
  sections: [
    section("s-warning", "The Warning", [clip("c1", ben, 0), clip("c2", ana, 0)]),
    section("s-night", "The Night", [clip("c3", ana, 1), clip("c4", ana, 2), clip("c5", ben, 1)]),
    section("s-after", "Starting Over", [clip("c6", ben, 2), clip("c7", ben, 3)]),
  ],
  totalDurationSeconds: 35,
  editorialSummary: "A flood told by a father and a daughter.\nThe night is the centre.",
  themes: [{ name: "Home", clipIds: ["c1"] }, { name: "Loss" }],
  reserveSections: [
    {
      title: "The Neighbours",
      description: "How the village helped.",
      whyCut: "Strong, but it slows the middle.",
      suggestedPlacement: "After: The Night — it widens the story before the morning.",
      clips: [reserveClip(ana, 4, "within The Night")],
    },
  ],
  reserveClips: [
    reserveClip(ana, 5, 'after "We heard the siren"'),
    reserveClip(ben, 5, "Before: Starting Over"),
  ],
  modelChoice: "sonnet",
};

/** Section titles with their clip ids: what the order of a cut is. */
const layout = (narrative) =>
  narrative.sections.map((s) => `${s.title}: ${s.clips.map((c) => c.id ?? "?").join(" ")}`);

describe("narrative view", () => {
  let sandbox;
  let services;
  let model;
  let app;
  let driver;
  let path;

  /** Waits until the file's narrative at `index` (default: its current one) passes `check`. */
  const fileShows = async (check, what, index) =>
    fileHolds(
      path,
      (project) => {
        const narrative = project.narratives[index ?? project.currentNarrativeIndex];
        return narrative && check(narrative, project) ? project : false;
      },
      what,
    );
  const keys = (...sequence) =>
    driver
      .actions()
      .sendKeys(...sequence)
      .perform();
  const altKey = async (key) =>
    driver.actions().keyDown(Key.ALT).sendKeys(key).keyUp(Key.ALT).perform();
  const focusedText = () =>
    driver.executeScript(`return document.querySelector('[aria-current="true"]')?.textContent`);
  const picker = () => find(driver, "//select[@aria-label='Narrative version']", "version picker");

  before(async () => {
    sandbox = makeSandbox();
    path = join(documentsFolder(sandbox, "Films"), "Flood.tessaro");
    const project = emptyProject(path, {
      name: "Flood",
      projectMode: "ai-cut",
      transcripts,
      narratives: [firstCut],
      currentNarrativeIndex: 0,
    });
    writeProject(path, project);
    services = await startServices(join(sandbox.root, "services"));
    model = fakeModel(services);
    app = await startApp(sandbox, services.env(), { wrapper: keyringWrapper(sandbox) });
    driver = app.driver;
    await saveApiKey(driver, "anthropic", "sk-e2e");
    await rereadKeyStatus(driver);
  });

  after(async () => {
    await app?.stop();
    await services?.close();
    sandbox?.cleanup();
  });

  it("opens the cut from disk with its approach, balance and sections", async () => {
    await openProjectFile(driver, sandbox, path, "Flood");
    await waitForText(driver, "Editorial Approach");
    await waitForText(driver, "Target: Auto · Generated: 35s");
    await screenshot(driver, "narrative-expanded");
    assert.deepEqual(
      await driver.executeScript(
        `return [...document.querySelectorAll(".balance-row")].map((row) => row.textContent)`,
      ),
      ["Ben20s (57%)", "Ana15s (43%)"],
    );
    await find(driver, buttonXPath("Drag to reorder clip 3.2"));
    await waitForText(driver, "00:00:12:00 → 00:00:17:00");
    await screenshot(driver, "narrative-expanded-clips", 700);
  });

  it("moves a section with Alt+Down and saves exactly that order", async () => {
    await keys(Key.ARROW_DOWN);
    assert.match(await focusedText(), /01The Warning/);
    await altKey(Key.ARROW_DOWN);
    await fileShows(
      (n) =>
        layout(n).join(" | ") === "The Night: c3 c4 c5 | The Warning: c1 c2 | Starting Over: c6 c7",
      "the Warning moved down",
    );
    assert.match(await focusedText(), /02The Warning/);
  });

  it("drags a clip with the pointer within its section", async () => {
    const handle = await find(driver, buttonXPath("Drag to reorder clip 1.1"));
    const target = await find(driver, buttonXPath("Drag to reorder clip 1.3"));
    // Both handles in the window, then their centres in window coordinates: the dragged row
    // moves with the pointer, so offsets from the handle itself would run away.
    const [from, to] = await driver.executeScript(
      `const [handle, target] = arguments;
       handle.closest("li").scrollIntoView({ block: "start" });
       return [handle, target].map((e) => {
         const r = e.getBoundingClientRect();
         return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };
       });`,
      handle,
      target,
    );
    const at = (x, y, duration = 0) => ({ origin: "viewport", x, y, duration });
    // Past the 5-pixel threshold, then in steps to just below the last clip's handle.
    await driver
      .actions()
      .move(at(from.x, from.y))
      .press()
      .move(at(from.x, from.y + 8, 50))
      .move(at(from.x, Math.round((from.y + to.y) / 2), 150))
      .move(at(from.x, to.y + 10, 150))
      .pause(200)
      .release()
      .perform();
    await fileShows(
      (n) =>
        layout(n).join(" | ") === "The Night: c4 c5 c3 | The Warning: c1 c2 | Starting Over: c6 c7",
      "c3 dragged to the end of the Night",
    );
    // The drag library swallows clicks for 50 ms after a drop, by the page's own timers: let
    // them run past it so the next test's first click is not taken for the end of this drag.
    await driver.executeAsyncScript("setTimeout(arguments[0], 100)");
  });

  it("shows a dragged open section as a compact card with its title and clip count", async () => {
    const handle = await find(driver, buttonXPath("Drag to reorder section 1"));
    const from = await driver.executeScript(
      `arguments[0].scrollIntoView({ block: "center" });
       const r = arguments[0].getBoundingClientRect();
       return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };`,
      handle,
    );
    const at = (x, y, duration = 0) => ({ origin: "viewport", x, y, duration });
    await driver
      .actions()
      .move(at(from.x, from.y))
      .press()
      .move(at(from.x, from.y + 8, 50))
      .move(at(from.x, from.y + 40, 100))
      .perform();
    try {
      const card = await find(
        driver,
        "//div[contains(@class,'section-drag-card')]",
        "the drag card",
      );
      assert.deepEqual(
        await driver.executeScript(
          "return [...arguments[0].children].map((e) => [e.textContent, e.getBoundingClientRect().width > 0])",
          card,
        ),
        [
          ["The Night", true],
          ["3 clips", true],
        ],
      );
      const { height } = await card.getRect();
      assert.ok(height < 80, `the drag card is ${height} px high`);
      await screenshot(driver, "narrative-section-drag");
    } finally {
      await driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).release().perform();
    }
    // The card goes once the library's drop animation has run.
    await waitFor(
      async () => (await driver.findElements(By.css(".section-drag-card"))).length === 0,
      {
        what: "the drag card gone",
      },
    );
    await fileShows(
      (n) =>
        layout(n).join(" | ") === "The Night: c4 c5 c3 | The Warning: c1 c2 | Starting Over: c6 c7",
      "the order unchanged after the cancelled drag",
    );
  });

  it("moves a clip by its handle with Space, an arrow and Space, and reads the move in words", async () => {
    const status = () =>
      driver.executeScript(`return document.querySelector(".reorder-status")?.textContent`);
    assert.equal(
      await driver.executeScript(
        `return [...document.querySelectorAll('.narrative-view [aria-live]')].filter((e) => !e.closest('[aria-hidden="true"]')).length`,
      ),
      1,
      "one live region in the view",
    );
    // Tab from the section's rationale toggle lands on the first clip's handle.
    const rationale = await find(
      driver,
      "//li[.//button[starts-with(normalize-space(.), '02The Warning')]]//button[contains(., 'editorial rationale')]",
    );
    await driver.executeScript("arguments[0].focus()", rationale);
    await keys(Key.TAB);
    const handle = await find(driver, buttonXPath("Drag to reorder clip 2.1"));
    assert.equal(
      await driver.executeScript("return document.activeElement === arguments[0]", handle),
      true,
    );
    await keys(Key.SPACE);
    await waitFor(async () => /^Picked up clip 2\.1 “The river had been…”/.test(await status()), {
      what: "the lift read aloud",
    });
    await driver.actions().sendKeys(Key.ARROW_DOWN).pause(200).sendKeys(Key.SPACE).perform();
    await fileShows(
      (n) =>
        layout(n).join(" | ") === "The Night: c4 c5 c3 | The Warning: c2 c1 | Starting Over: c6 c7",
      "c1 moved below c2 by the keyboard",
    );
    const moved = await status();
    assert.equal(moved, "Moved clip 2.1 “The river had been…” to position 2 of 2 in The Warning.");
    assert.doesNotMatch(moved, /c1|c2|s-warning|clip:/);

    // Alt+Up straight from the handle that still has focus, with no arrow pressed first.
    await driver.executeScript(
      "arguments[0].focus()",
      await find(driver, buttonXPath("Drag to reorder clip 2.2")),
    );
    await altKey(Key.ARROW_UP);
    await fileShows(
      (n) =>
        layout(n).join(" | ") === "The Night: c4 c5 c3 | The Warning: c1 c2 | Starting Over: c6 c7",
      "c1 back at the top by Alt+Up",
    );
    assert.equal(
      await status(),
      "Moved clip 2.2 “The river had been…” to position 1 of 2 in The Warning.",
    );
  });

  it("inserts a reserve section at its suggested place and a clip whose placement names nothing", async () => {
    const header = "//button[contains(@class,'reserve-header')]";
    assert.equal(
      await (await find(driver, header)).getText(),
      "Reserve Material1 section, 2 clips",
    );
    await (await find(driver, header)).click();
    await find(driver, `${header}[@aria-expanded='true']`, "the reserve panel open");
    await waitForText(driver, "→ After: The Night — it widens the story before the morning.");
    await screenshot(driver, "narrative-reserve-open", 100000);
    await clickButton(driver, "Add at position");
    let project = await fileShows(
      (n) =>
        n.sections.map((s) => s.title).join() ===
        "The Night,The Neighbours,The Warning,Starting Over",
      "the Neighbours after the Night",
    );
    const neighbours = project.narratives[0].sections[1];
    assert.equal(neighbours.editorialRationale, "Strong, but it slows the middle.");
    assert.deepEqual(
      neighbours.clips.map((c) => [c.quoteText, c.rationale, c.durationSeconds, c.highlighted]),
      [[ANA[4], "Said better elsewhere.", 5, false]],
    );
    assert.equal(project.narratives[0].reserveSections, undefined);
    assert.equal(project.narratives[0].totalDurationSeconds, 40);

    await clickButton(driver, "Clips (2)");
    await clickButton(driver, "Add at position");
    await waitForText(driver, "Couldn't find suggested position — added clip to end.");
    project = await fileShows(
      (n) => n.sections.at(-1).clips.length === 3 && n.reserveClips?.length === 1,
      "the clip at the end of the last section",
    );
    const last = project.narratives[0].sections.at(-1);
    assert.deepEqual(
      last.clips.map((c) => c.quoteText),
      [BEN[2], BEN[3], ANA[5]],
    );
    assert.equal(last.durationSeconds, 15);
    assert.equal(project.narratives[0].totalDurationSeconds, 45);
    await screenshot(driver, "narrative-reserve-warning", 100000);
  });

  it("undoes the last change and saves the cut as it was", async () => {
    await clickButton(driver, "Undo");
    const project = await fileShows(
      (n) => n.reserveClips?.length === 2 && n.sections.at(-1).clips.length === 2,
      "the reserve clip back in reserve",
    );
    assert.deepEqual(layout(project.narratives[0]).slice(0, 1), ["The Night: c4 c5 c3"]);
    assert.equal(project.narratives[0].totalDurationSeconds, 40);
  });

  it("collapses sections and shows them folded", async () => {
    for (const title of ["01The Night", "02The Neighbours", "03The Warning", "04Starting Over"]) {
      await (
        await find(
          driver,
          `//button[@aria-expanded='true' and starts-with(normalize-space(.), '${title}')]`,
        )
      ).click();
    }
    assert.equal(await driver.findElements(By.css(".clip-row")).then((rows) => rows.length), 0);
    await screenshot(driver, "narrative-collapsed");
  });

  it("revises the cut into v2 with its feedback in the picker, and shows v1 again", async () => {
    model.answer({ totalSeconds: 30 });
    const feedback = "Open with the siren and stay with Ana longer";
    await (await find(driver, "//textarea")).sendKeys(feedback);
    await clickButton(driver, "Send refinement feedback");
    const option = `//select[@aria-label='Narrative version']/option[contains(., '"${feedback.slice(0, 30)}..."')]`;
    await find(driver, option, "the v2 option");
    const project = await fileShows(
      (n, p) => p.narratives.length === 2 && n.feedback === feedback,
      "v2 as the current version",
    );
    assert.equal(project.currentNarrativeIndex, 1);
    assert.match(await (await find(driver, option)).getText(), /^v2 · Claude Sonnet 4\.6 · /);
    // The long label stays in the box's width, whole in its tooltip, drawn in the theme.
    const label = await (await find(driver, option)).getText();
    assert.equal(await (await picker()).getAttribute("title"), label);
    assert.ok((await (await picker()).getRect()).width <= 448);
    assert.deepEqual(await nativeControls(driver), []);
    await screenshot(driver, "narrative-versions");
    assert.equal(model.requests.length, 1);
    assert.match(model.requests[0].user, /The Night, The Neighbours, The Warning, Starting Over/);
    assert.match(model.requests[0].user, /=== EDITOR FEEDBACK ===/);
    // v1 kept every change made to it.
    assert.equal(project.narratives[0].sections.length, 4);
    await waitFor(
      async () => (await (await find(driver, "//textarea")).getAttribute("value")) === "",
      {
        what: "the refine box emptied",
      },
    );
    assert.equal(await driver.findElements(By.xpath(buttonXPath("Undo"))).then((b) => b.length), 0);

    const v2 = layout(project.narratives[1]);
    await (await picker()).sendKeys(Key.HOME);
    await fileShows((_, p) => p.currentNarrativeIndex === 0, "v1 current again");
    await find(driver, "//button[starts-with(normalize-space(.), '02The Neighbours')]", "v1 shown");
    // v1's own history came back with it: Undo takes out the reserve section, in v1 alone.
    await clickButton(driver, "Undo");
    const back = await fileShows(
      (n) => n.sections.length === 3 && n.reserveSections?.length === 1,
      "v1 without the Neighbours",
      0,
    );
    assert.deepEqual(layout(back.narratives[0]), [
      "The Night: c4 c5 c3",
      "The Warning: c1 c2",
      "Starting Over: c6 c7",
    ]);
    assert.deepEqual(layout(back.narratives[1]), v2);
  });

  it("keeps a refused key's message and links to the keys in Settings", async () => {
    model.answer({ status: 401, error: "invalid x-api-key" });
    await (await find(driver, "//textarea")).sendKeys("Shorter, please");
    await clickButton(driver, "Send refinement feedback");
    const alert = "//div[@role='alert' and .//h2[normalize-space(.)='Generation Failed']]";
    await find(
      driver,
      `${alert}//p[contains(., 'Anthropic error (401 Unauthorized)')]`,
      "the message",
    );
    await screenshot(driver, "narrative-key-refused");
    await clickButton(driver, "Check the key in Settings", alert);
    await find(driver, "//h1[normalize-space(.)='Settings']", "the settings view");
    await find(driver, "//input[@id='anthropic-key']", "the key fields");
  });
});
