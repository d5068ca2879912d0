// What probing media costs, in the real application (test build) on media generated here with
// ffmpeg, BENCH_MINUTES long (10 by default): a 23.976 camera file with a start timecode, a
// 29.97 drop-frame one, a mono broadcast WAV with a time reference and a file without timecode.
//
//  - Transcription: a file's sound is extracted and sent (`extract_and_upload`, to a loopback
//    fake of the speech service) while `probe_media` runs beside it, as a transcription run does.
//    Baseline: the same step without the probe, in the same run. The figure is the time the
//    probe adds to that step; the whole run (the service's own work, the polling) is longer
//    still, so the share of a real transcription run is smaller than this.
//  - Export: `probe_media` of one file alone, as before an export for a transcript without facts.
//
// Each time is measured in the page, from the command's message to its answer; median of
// BENCH_RUNS (5) per file.
//
//   node bench/probe/run.mjs        (BENCH_RUNS=5 BENCH_MINUTES=10; TESSARO_APP picks the app)
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, realpathSync, statSync } from "node:fs";
import { join } from "node:path";
import {
  APP_BIN,
  ensureBinaries,
  ensureDisplay,
  harnessFor,
  median,
} from "../bridge/common.mjs";

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const MINUTES = Number(process.env.BENCH_MINUTES ?? 10);
const SECONDS = MINUTES * 60;

const ffmpeg = (args) =>
  execFileSync("ffmpeg", ["-nostdin", "-v", "error", "-y", ...args], {
    stdio: "inherit",
  });
const tone = [
  "-f",
  "lavfi",
  "-i",
  `sine=frequency=440:sample_rate=48000:duration=${SECONDS}`,
];
const picture = (rate) => [
  "-f",
  "lavfi",
  "-i",
  `testsrc=size=160x120:rate=${rate}:duration=${SECONDS}`,
  "-c:v",
  "libx264",
  "-preset",
  "ultrafast",
  "-pix_fmt",
  "yuv420p",
];
const MEDIA = [
  [
    "A001_C003.mov",
    [
      ...tone,
      ...picture("24000/1001"),
      "-ac",
      "2",
      "-c:a",
      "aac",
      "-timecode",
      "14:09:42:00",
      "-shortest",
    ],
  ],
  [
    "B002_C001.mov",
    [
      ...tone,
      ...picture("30000/1001"),
      "-ac",
      "2",
      "-c:a",
      "aac",
      "-timecode",
      "01:00:00;00",
      "-shortest",
    ],
  ],
  [
    "SOUND_004.wav",
    [
      ...tone,
      "-ac",
      "1",
      "-c:a",
      "pcm_s16le",
      "-write_bext",
      "1",
      "-metadata",
      `time_reference=${37800 * 48000}`,
    ],
  ],
  [
    "plain.mp4",
    [...tone, ...picture("25"), "-ac", "2", "-c:a", "aac", "-shortest"],
  ],
];

// Runs the commands named in the page at once and answers when all have answered: the time
// in milliseconds and the answers.
const TIMED = `
  const [commands, done] = arguments;
  const send = ([cmd, args]) =>
    window.webkit.messageHandlers.tessaro.postMessage(JSON.stringify({ cmd, args }));
  const start = performance.now();
  Promise.all(commands.map(send)).then(
    (answers) => done({ ms: performance.now() - start, answers }),
    (error) => done({ error: String(error && error.message) }));`;

async function timed(driver, commands) {
  const result = await driver.executeAsyncScript(TIMED, commands);
  if (result.error)
    throw new Error(
      `${commands.map((c) => c[0]).join(" + ")}: ${result.error}`,
    );
  return result;
}

async function main() {
  // The bench preset's build, unless TESSARO_APP or BENCH_BUILD name another app.
  if (!process.env.TESSARO_APP && !process.env.BENCH_BUILD) ensureBinaries();
  const stopDisplay = await ensureDisplay();
  const harness = await harnessFor(APP_BIN);
  const { HOSTS, keyringWrapper, reply, startServices } =
    await import("../../ui/e2e/services.mjs");
  const sandbox = harness.makeSandbox();
  let services;
  let app;
  try {
    const folder = join(realpathSync(join(sandbox.home, "Documents")), "Media");
    mkdirSync(folder, { recursive: true });
    const files = MEDIA.map(([name, recipe]) => {
      const path = join(folder, name);
      ffmpeg([...recipe, path]);
      return { name, path, bytes: statSync(path).size };
    });
    harness.writeGrantStore(sandbox, { trees: [folder] });

    services = await startServices(join(sandbox.root, "services"));
    let uploads = 0;
    services.route("POST", HOSTS.assemblyai, "/v2/upload", () =>
      reply(200, {
        upload_url: `https://${HOSTS.assemblyaiUpload}/upload/${++uploads}`,
      })(),
    );
    app = await harness.startApp(sandbox, services.env(), {
      wrapper: keyringWrapper(sandbox),
    });
    const driver = app.driver;
    const key = `aai-bench-${randomBytes(8).toString("hex")}`;
    const saved = await harness.invoke(driver, "save_api_key", {
      provider: "assemblyai",
      value: key,
    });
    if (!saved.ok) throw new Error(`save_api_key: ${saved.message}`);

    console.log(
      `probe_media on ${MINUTES}-minute generated media, median of ${RUNS} runs each`,
    );
    console.log(
      "| file | MB | extract_and_upload | with probe_media beside it | added | probe_media alone |",
    );
    console.log("|---|---:|---:|---:|---:|---:|");
    const totals = { step: 0, both: 0 };
    const probes = [];
    for (const file of files) {
      const upload = ["extract_and_upload", { filePath: file.path }];
      const probe = ["probe_media", { path: file.path }];
      const alone = [];
      const beside = [];
      const probing = [];
      for (let run = 0; run < RUNS; run++) {
        // Alternated, so a slower moment of the shared machine falls on both.
        alone.push((await timed(driver, [upload])).ms);
        const both = await timed(driver, [upload, probe]);
        if (!both.answers[1] || typeof both.answers[1] !== "object")
          throw new Error(`probe_media of ${file.name} gave no facts`);
        beside.push(both.ms);
        probing.push((await timed(driver, [probe])).ms);
      }
      const step = median(alone);
      const both = median(beside);
      const probeMs = median(probing);
      totals.step += step;
      totals.both += both;
      probes.push(probeMs);
      console.log(
        `| ${file.name} | ${(file.bytes / 1e6).toFixed(1)} | ${step.toFixed(0)} ms | ` +
          `${both.toFixed(0)} ms | ${(both - step).toFixed(0)} ms | ${probeMs.toFixed(1)} ms |`,
      );
    }
    const added = ((totals.both - totals.step) / totals.step) * 100;
    console.log(
      `[probe] transcription step of the ${files.length} files: ${totals.step.toFixed(0)} ms, ` +
        `with the probe beside it ${totals.both.toFixed(0)} ms (${added >= 0 ? "+" : ""}` +
        `${added.toFixed(1)}%); probe before an export ${median(probes).toFixed(1)} ms per file ` +
        `(slowest file ${Math.max(...probes).toFixed(1)} ms)`,
    );
  } finally {
    await app?.stop();
    await services?.close();
    sandbox.cleanup();
    stopDisplay();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
