// The soundbites view over a generated 30-hour project (about 5,000 segments) in the real app
// (test build, --automation): first render of the Segments tab, a star toggle, a keyboard
// focus move, the End key to the last row and a filter change there and back, against plain DOM
// rows of the count the view drew, built in the same page and run. The view draws a window of
// the rows listed; both counts are printed.
//
//   cd ui && DISPLAY=:N TESSARO_APP=$PWD/../build/dev/tessaro node ../bench/ui/soundbites-bench.mjs
//
// BENCH_HOURS=30, BENCH_RUNS=9. Three figures per step: "to DOM change" = until the view's list
// changed in the DOM (React's commit; a star toggle's synchronous store work, the automatic save
// included, comes before it); "work" = until the change's task ended with style and layout done
// (the page is made to lay out before the clock stops); "frame" = until the second animation
// frame after the change, so the change has been painted.
import { spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, startApp, waitFor, writeGrantStore } from "../../ui/e2e/harness.mjs";

const HOURS = Number(process.env.BENCH_HOURS ?? 30);
const RUNS = Number(process.env.BENCH_RUNS ?? 9);
const UI = new URL("../../ui/", import.meta.url).pathname;

// Helpers defined in the page once: a macrotask after pending microtasks, two frames, layout.
const HELPERS = `
  window.__bench__ = {
    task: () => new Promise((r) => { const c = new MessageChannel(); c.port1.onmessage = () => r(); c.port2.postMessage(0); }),
    frames: () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))),
    async until(test) { while (!test()) await this.task(); },
    async measure(change, watched) {
      const t0 = performance.now();
      // The moment the page's DOM changed (React's commit), apart from later work in the task.
      let dom = null;
      const observer = new MutationObserver(() => { if (dom === null) dom = performance.now() - t0; });
      if (watched) observer.observe(watched, { attributes: true, childList: true, subtree: true });
      await change();
      observer.disconnect();
      void document.body.offsetHeight;
      const work = performance.now() - t0;
      await this.frames();
      return { work, frame: performance.now() - t0, dom: dom ?? work };
    },
  };`;

const PAGE = {
  // The Segments tab drawn from another view.
  firstRender: `const done = arguments[0];
    const s = () => window.__tessaro_store__.getState();
    s().setView("transcripts");
    __bench__.frames().then(async () => {
      done(await __bench__.measure(async () => {
        s().setView("soundbites");
        await __bench__.until(() => document.querySelectorAll("li.soundbite-row").length > 0);
      }));
    });`,
  // The same number of plain rows (star button, speaker, file, quote, times) added to the page.
  plainRows: `const done = arguments[0];
    const rows = [...document.querySelectorAll("li.soundbite-row")].map((li) => ({
      text: li.querySelector(".soundbite-text").textContent,
      speaker: li.querySelector(".soundbite-speaker").textContent,
      times: li.querySelector(".soundbite-times").textContent,
    }));
    const main = document.querySelector("main");
    __bench__.measure(async () => {
      const list = document.createElement("ul");
      list.className = "soundbite-list bench-plain";
      for (const row of rows) {
        const li = document.createElement("li");
        li.className = "soundbite-row";
        const star = document.createElement("button");
        star.className = "star-button";
        star.textContent = "☆";
        const body = document.createElement("div");
        body.className = "soundbite-body";
        const head = document.createElement("div");
        head.className = "soundbite-head";
        head.textContent = row.speaker + " interview.mov";
        const text = document.createElement("p");
        text.className = "soundbite-text";
        text.textContent = row.text;
        const times = document.createElement("div");
        times.className = "soundbite-times";
        times.textContent = row.times;
        body.append(head, text, times);
        li.append(star, body);
        list.append(li);
      }
      main.append(list);
    }).then((figures) => done({ ...figures, rows: rows.length }));`,
  // One class changed on one plain row: the floor of any redraw of one row. Row 1000, or the
  // last of a shorter list.
  plainToggle: `const done = arguments[0];
    const rows = document.querySelectorAll(".bench-plain li");
    const li = rows[Math.min(1000, rows.length - 1)];
    __bench__.measure(async () => { li.classList.toggle("focused"); }).then(done);`,
  removePlain: `document.querySelector(".bench-plain")?.remove();`,
  // A star toggle by a click on the row's star button, until its label changed.
  toggle: `const [index, done] = arguments;
    const button = document.querySelectorAll("li.soundbite-row .star-button")[index];
    const before = button.getAttribute("aria-label");
    __bench__.measure(async () => {
      button.click();
      await __bench__.until(() =>
        document.querySelectorAll("li.soundbite-row .star-button")[index].getAttribute("aria-label") !== before);
    }, document.querySelector(".soundbite-groups")).then(done);`,
  // The filter switched to the starred rows ("Mine") or back to all, until the list changed.
  filter: `const [label, done] = arguments;
    const chip = [...document.querySelectorAll(".filter-chip")].find((b) => b.textContent.startsWith(label));
    const count = () => document.querySelectorAll("li.soundbite-row").length;
    const before = count();
    __bench__.measure(async () => {
      chip.click();
      await __bench__.until(() => chip.getAttribute("aria-pressed") === "true" && count() !== before);
    }, document.querySelector(".soundbite-groups")).then(done);`,
  // The End key: the focus to the last row listed, until it is drawn and outlined.
  end: `const done = arguments[0];
    const last = () => document.querySelector("li.soundbite-row[aria-current='true']");
    __bench__.measure(async () => {
      document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "End", bubbles: true }));
      await __bench__.until(() => {
        const row = last();
        return row !== null && row.getAttribute("aria-posinset") === row.getAttribute("aria-setsize")
          && row.closest(".soundbite-group") === [...document.querySelectorAll(".soundbite-group")].at(-1);
      });
    }, document.querySelector(".soundbite-groups")).then(done);`,
  home: `document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Home", bubbles: true }));
    document.querySelector("main").scrollTop = 0;`,
  listed: `return [...document.querySelectorAll(".group-count")]
    .reduce((sum, e) => sum + parseInt(e.textContent, 10), 0);`,
  // The focus moved one row down by the arrow key, until the outlined row changed.
  focus: `const done = arguments[0];
    const current = () => document.querySelector("li.soundbite-row[aria-current='true']")?.id ?? "";
    const before = current();
    __bench__.measure(async () => {
      document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true }));
      await __bench__.until(() => current() !== before);
    }, document.querySelector(".soundbite-groups")).then(done);`,
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const max = (values) => Math.max(...values);
const f = (ms) => `${ms.toFixed(1)} ms`;

function summary(name, samples) {
  const work = samples.map((s) => s.work);
  const frame = samples.map((s) => s.frame);
  const dom = samples.map((s) => s.dom);
  return {
    name,
    dom: median(dom),
    work: median(work),
    workMax: max(work),
    frame: median(frame),
    frameMax: max(frame),
  };
}

const sandbox = makeSandbox();
const films = join(sandbox.home, "Documents", "Films");
mkdirSync(films, { recursive: true });
const file = join(films, `Synthetic-${HOURS}h.tessaro`);
const made = spawnSync("npx", ["tsx", "../bench/ui/generate.ts", "--hours", String(HOURS), "--out", file], {
  cwd: UI,
  encoding: "utf8",
});
if (made.status !== 0) throw new Error(`generating the project failed: ${made.stderr}`);
writeGrantStore(sandbox, { projects: [file], files: [file] });

const app = await startApp(sandbox);
const { driver } = app;
const LONG = { timeoutMs: 15 * 60 * 1000, intervalMs: 500 };
try {
  await driver.manage().setTimeouts({ script: 600000 });
  // Selenium is the harness's (ui/node_modules); the page is asked directly here.
  const rowCount = (selector) =>
    driver.executeScript("return document.querySelectorAll(arguments[0]).length", selector);
  await waitFor(async () => (await rowCount("li.project-row")) > 0, {
    ...LONG,
    what: "the project row",
  });
  await driver.executeScript(
    `document.querySelector("li.project-row").click()`,
  );
  await waitFor(async () => (await rowCount("li.soundbite-row")) > 0, {
    ...LONG,
    what: "the soundbites view",
  });
  await driver.executeScript(HELPERS);
  const idle = () =>
    waitFor(() => driver.executeScript("return !window.__tessaro_store__.getState().isDirty"), {
      ...LONG,
      what: "the save to finish",
    });

  const first = [];
  const plain = [];
  const plainToggle = [];
  for (let i = 0; i < RUNS; i++) {
    first.push(await driver.executeAsyncScript(PAGE.firstRender));
    plain.push(await driver.executeAsyncScript(PAGE.plainRows));
    plainToggle.push(await driver.executeAsyncScript(PAGE.plainToggle));
    await driver.executeScript(PAGE.removePlain);
  }
  const rows = plain[0].rows;

  const toggles = [];
  for (let i = 0; i < RUNS; i++) {
    // Rows in the middle of the list; each is starred and later unstarred.
    toggles.push(await driver.executeAsyncScript(PAGE.toggle, Math.floor(rows / 2) + (i % 3)));
    // The automatic save of a large project follows each change; measured apart by `projects`.
    await idle();
  }

  const focus = [];
  for (let i = 0; i < RUNS * 3; i++) focus.push(await driver.executeAsyncScript(PAGE.focus));

  // Star one row, so that "Mine" lists one; then All again, RUNS times each.
  await driver.executeAsyncScript(PAGE.toggle, 0);
  await idle();
  const filters = [];
  for (let i = 0; i < RUNS; i++) {
    filters.push(await driver.executeAsyncScript(PAGE.filter, "Mine"));
    filters.push(await driver.executeAsyncScript(PAGE.filter, "All"));
  }
  const listed = await driver.executeScript(PAGE.listed);
  const ends = [];
  for (let i = 0; i < RUNS; i++) {
    await driver.executeScript(PAGE.home);
    ends.push(await driver.executeAsyncScript(PAGE.end));
  }

  const lines = [
    summary(`first render of the Segments tab (${rows} rows)`, first),
    summary(`plain DOM rows, same count`, plain),
    summary("star toggle (click to redrawn row)", toggles),
    summary("focus move (ArrowDown to outlined row)", focus),
    summary("End key (focus to the last row, drawn and outlined)", ends),
    summary("filter change (Mine, then All)", filters),
    summary("plain row: one class changed", plainToggle),
  ];
  console.log(
    `${HOURS} h project, ${listed} soundbites listed on the Segments tab, ${rows} drawn, ${RUNS} runs`,
  );
  console.log("| step | to DOM change, median | work, median (max) | to painted frame, median (max) |");
  console.log("|---|---|---|---|");
  for (const l of lines) {
    console.log(
      `| ${l.name} | ${f(l.dom)} | ${f(l.work)} (${f(l.workMax)}) | ${f(l.frame)} (${f(l.frameMax)}) |`,
    );
  }
  console.log(
    `first render / plain rows: ${(lines[0].work / lines[1].work).toFixed(2)}x (work), ` +
      `${(lines[0].frame / lines[1].frame).toFixed(2)}x (frame)`,
  );
} finally {
  await app.stop();
  sandbox.cleanup();
}
