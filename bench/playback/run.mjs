// Press play to first frame in the real application, for a 20-second clip of a generated
// 1080p H.264/AAC interview (BENCH_MINUTES long, 10 by default): measured in the page from the
// play button's click to the first frame the element presents (requestVideoFrameCallback, else
// the first time update past 0). The baseline, on the same file in the same run: the bare
// platform (gst-launch, the pipeline of bench/playback/bare-first-frame.sh) to its first decoded
// frame, process start included.
//
//   node bench/playback/run.mjs        (BENCH_RUNS=5; TESSARO_APP or BENCH_BUILD pick the app)
import { execFileSync } from "node:child_process";
import { mkdirSync, realpathSync, writeFileSync } from "node:fs";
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

function transcript(mediaFilePath) {
  // Segments spread over the file, so each run cuts a range of its own.
  const step = (MINUTES * 60 - CLIP - 10) / RUNS;
  const segments = Array.from({ length: RUNS }, (_, i) => ({
    id: `seg-${i + 1}`,
    speakerId: "spk",
    text: `Answer ${i + 1}.`,
    startTime: Math.round(10 + i * step),
    endTime: Math.round(10 + i * step) + CLIP,
    words: [],
  }));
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
      const times = [];
      for (let i = 0; i < RUNS; i++) {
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
          button.click();
          setTimeout(() => done({ ms: -1 }), 60000);`, i);
        if (result.ms < 0) throw new Error("no frame within a minute");
        times.push(result.ms);
        console.log(`[playback] run ${i + 1}: ${result.ms.toFixed(0)} ms`);
        await driver.executeScript(`document.querySelector("button[aria-label='Close player']")?.click();`);
      }
      console.log(`[playback] in-app press play to first frame, 20 s clip of a ${MINUTES}-minute 1080p file: ${median(times).toFixed(0)} ms (median of ${RUNS})`);
      console.log(`[playback] bare GStreamer, first video buffer of the same file: ${bareFirstFrame(video).toFixed(0)} ms (median of ${RUNS}, process start included)`);
    } finally {
      await session.stop();
      sandbox.cleanup();
    }
  } finally {
    stopDisplay();
  }
}

await main();
