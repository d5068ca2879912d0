// Press play to first frame in the real application, for 20-second clips of a generated
// 1080p H.264/AAC interview (BENCH_MINUTES long, 10 by default): measured in the page from the
// play button's click to the first frame the element presents (requestVideoFrameCallback, else
// the first time update past 0). Three presses per run, each of its own row of the transcript
// reader: a clip's first press (nothing kept or cut ahead for it), a second press of the same
// clip (its kept cut), and the first press of the next row (cut ahead while the first was
// focused; the run waits for the core's log to say that cut is done, as an editor watching the
// clip would). The baseline, on the same file in the same run: the bare platform (gst-launch,
// the pipeline of bench/playback/bare-first-frame.sh) to its first decoded frame, process start
// included.
//
//   node bench/playback/run.mjs        (BENCH_RUNS=5; TESSARO_APP or BENCH_BUILD pick the app)
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { APP_BIN, REPO, ensureDisplay, harnessFor, median } from "../bridge/common.mjs";

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const CLIP = 20;
const MINUTES = Number(process.env.BENCH_MINUTES ?? 10);

function bareFirstFrame(file) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const start = process.hrtime.bigint();
    execFileSync("gst-launch-1.0", ["-q", "filesrc", `location=${file}`, "!", "qtdemux", "!",
      "h264parse", "!", "avdec_h264", "!", "fakesink", "num-buffers=1"]);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

// Three rows per run, one after the other: the clip pressed first and again, its neighbour, and a
// row that is never pressed (cut ahead when the neighbour is focused, it keeps the next run's
// clip out of the line). Runs are spread over the file.
function transcript(mediaFilePath) {
  const step = RUNS > 1 ? (MINUTES * 60 - 3 * CLIP) / (RUNS - 1) : 0;
  const segments = Array.from({ length: RUNS * 3 }, (_, i) => {
    const start = Math.floor(Math.floor(i / 3) * step) + (i % 3) * CLIP;
    return {
      id: `seg-${i + 1}`,
      speakerId: "spk",
      text: `Answer ${i + 1}.`,
      startTime: start,
      endTime: start + CLIP,
      words: [],
    };
  });
  return {
    id: "t-1",
    sourceFileName: "interview.mp4",
    mediaFilePath,
    speakers: [{ id: "spk", label: "Speaker A", name: "Ana", role: "subject" }],
    segments,
    words: [],
    importMethod: "assemblyai",
    rawText: segments.map((s) => s.text).join(" "),
    durationSeconds: MINUTES * 60,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
  };
}

const seconds = (t) => `${t.toFixed(3)} to ${(t + CLIP).toFixed(3)} s`;

async function main() {
  const stopDisplay = await ensureDisplay();
  try {
    const harness = await harnessFor(APP_BIN);
    const { emptyProject } = await import(join(REPO, "ui", "e2e", "projects.mjs"));
    const { find, projectRowXPath } = await import(join(REPO, "ui", "e2e", "views-helpers.mjs"));
    const sandbox = harness.makeSandbox();
    const films = join(realpathSync(join(sandbox.home, "Documents")), "Films");
    mkdirSync(films);
    const video = join(films, "interview.mp4");
    execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i",
      `aevalsrc=sin(2*PI*(440+110*floor(t/2))*t):s=48000:d=${MINUTES * 60}`, "-f", "lavfi", "-i",
      `testsrc=s=1920x1080:r=25:d=${MINUTES * 60}`, "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
      "yuv420p", "-c:a", "aac", "-shortest", video]);
    const path = join(films, "Bench.tessaro");
    writeFileSync(path, JSON.stringify(emptyProject(path, { name: "Bench", projectMode: "ai-cut",
      transcripts: [transcript(video)] })));
    harness.writeGrantStore(sandbox, { projects: [path], files: [path, video].sort(), read_only: [video] });
    const session = await harness.startApp(sandbox, { GST_PLUGIN_FEATURE_RANK: "fakeaudiosink:MAX" });
    const { driver } = session;
    try {
      await (await find(driver, projectRowXPath("Bench"))).click();
      await harness.waitFor(async () =>
        (await driver.executeScript(`return window.__tessaro_store__.getState().currentProject()?.name;`)) === "Bench",
        { what: "the project to open" });
      await driver.executeScript(`window.__tessaro_store__.getState().setView("transcripts");`);
      const read = await find(driver, "//button[@aria-label='Read transcript of interview.mp4']");
      await read.click();
      const segments = transcript(video).segments;
      const log = () => readFileSync(sandbox.logFile, "utf8");
      const pressRow = async (index) => {
        const result = await driver.executeAsyncScript(`
          const done = arguments[arguments.length - 1];
          const row = [...document.querySelectorAll("li.reader-segment")][arguments[0]];
          // The view's player, not the header search's own.
          const video = [...document.querySelectorAll("[data-testid=player-media]")]
            .find((e) => !e.closest("[aria-label='Search results']"));
          const button = row.querySelector("button[aria-label^='Play segment']");
          let t0 = 0;
          const shown = () => done({ ms: performance.now() - t0 });
          const onPlaying = () => {
            video.removeEventListener("playing", onPlaying);
            if (video.requestVideoFrameCallback) video.requestVideoFrameCallback(shown);
            else { const tick = () => video.currentTime > 0 ? shown() : requestAnimationFrame(tick); tick(); }
          };
          video.addEventListener("playing", onPlaying);
          t0 = performance.now();
          // A pointer's press focuses the button before its click, as in the window.
          button.focus();
          button.click();
          setTimeout(() => done({ ms: -1 }), 60000);`, index);
        if (result.ms < 0) throw new Error("no frame within a minute");
        await driver.executeScript(`document.querySelector("button[aria-label='Close player']")?.click();`);
        return result.ms;
      };
      const cutAhead = (index) =>
        harness.waitFor(() => log().includes(`[media] preview cut ahead: ${seconds(segments[index].startTime)}`),
          { what: `row ${index + 1} to be cut ahead`, timeoutMs: 120000 });
      const times = { first: [], second: [], neighbour: [] };
      for (let i = 0; i < RUNS; i++) {
        const clip = 3 * i;
        times.first.push(await pressRow(clip));
        times.second.push(await pressRow(clip));
        await cutAhead(clip + 1);
        times.neighbour.push(await pressRow(clip + 1));
        // The row after the neighbour is cut ahead now; the next run's first press waits for no one.
        await cutAhead(clip + 2);
        console.log(`[playback] run ${i + 1}: first press ${times.first.at(-1).toFixed(0)} ms, second press ${times.second.at(-1).toFixed(0)} ms, neighbour's first press ${times.neighbour.at(-1).toFixed(0)} ms`);
      }
      const bare = bareFirstFrame(video);
      const what = `20 s clip of a ${MINUTES}-minute 1080p file, median of ${RUNS}`;
      const ratio = (ms) => (ms / bare).toFixed(2);
      const first = median(times.first);
      const second = median(times.second);
      const neighbour = median(times.neighbour);
      console.log(`[playback] in-app press play to first frame, first press: ${first.toFixed(0)} ms (${what})`);
      console.log(`[playback] in-app press play to first frame, second press: ${second.toFixed(0)} ms (${what})`);
      console.log(`[playback] in-app press play to first frame, neighbour's first press: ${neighbour.toFixed(0)} ms (${what})`);
      console.log(`[playback] bare GStreamer, first video buffer of the same file: ${bare.toFixed(0)} ms (median of ${RUNS}, process start included)`);
      console.log(`[playback] app / bare: first press ${ratio(first)}, second press ${ratio(second)}, neighbour's first press ${ratio(neighbour)}`);
    } finally {
      await session.stop();
      sandbox.cleanup();
    }
  } finally {
    stopDisplay();
  }
}

await main();
