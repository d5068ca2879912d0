// A granted interview clip goes to the (fake) speech service: its audio is extracted by the real
// ffmpeg, streamed to the upload endpoint with the stored key, and the job started on it is
// polled until it is completed.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, readdirSync, realpathSync } from "node:fs";
import { join } from "node:path";
import { invoke, makeSandbox, startApp, waitFor, writeGrantStore } from "./harness.mjs";
import { HOSTS, fixture, keyringWrapper, reply, sequence, startServices } from "./services.mjs";

const KEY = `aai-e2e-${randomBytes(12).toString("hex")}`;
const JOB = "5551722-f677-48a6-9287-39c0aafd9ac1";

// The fields of a PCM WAVE file's format chunk and the length of its data chunk.
function readWav(bytes) {
  assert.equal(bytes.toString("latin1", 0, 4), "RIFF");
  assert.equal(bytes.toString("latin1", 8, 12), "WAVE");
  const wav = {};
  for (let at = 12; at + 8 <= bytes.length;) {
    const id = bytes.toString("latin1", at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === "fmt ") {
      wav.format = bytes.readUInt16LE(at + 8);
      wav.channels = bytes.readUInt16LE(at + 10);
      wav.rate = bytes.readUInt32LE(at + 12);
      wav.bits = bytes.readUInt16LE(at + 22);
    } else if (id === "data") {
      wav.dataBytes = Math.min(size, bytes.length - at - 8);
    }
    at += 8 + size + (size % 2);
  }
  return wav;
}

// The recorded job answers, carrying this job's id.
const job = (name) => ({ ...JSON.parse(fixture(`speech/${name}`)), id: JOB });

describe("extraction, upload and a transcription job through the page", () => {
  let sandbox;
  let services;
  let app;
  let clip;
  let tmp;
  let tmpDuringUpload;
  const completed = job("transcript_completed_speaker_labels.openapi-example.json");
  const uploadUrl = JSON.parse(fixture("speech/upload_200.json")).upload_url;

  before(async () => {
    sandbox = makeSandbox();
    const films = join(sandbox.home, "Documents", "Films");
    mkdirSync(films);
    // A second of tone under a black picture, in a container the app converts (upper-case
    // extension: the check ignores case).
    clip = join(realpathSync(films), "Interview.MOV");
    execFileSync("ffmpeg", [
      ...["-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1"],
      ...["-f", "lavfi", "-i", "color=c=black:s=64x64:d=1", "-shortest"],
      ...["-c:v", "mpeg4", "-c:a", "aac", clip],
    ]);
    writeGrantStore(sandbox, { files: [clip], read_only: [clip] });
    tmp = join(sandbox.root, "tmp");
    mkdirSync(tmp);

    services = await startServices(join(sandbox.root, "services"));
    const answerUpload = reply(200, fixture("speech/upload_200.json"));
    services.route("POST", HOSTS.assemblyai, "/v2/upload", (request) => {
      tmpDuringUpload = readdirSync(tmp);
      return answerUpload(request);
    });
    services.route("POST", HOSTS.assemblyai, "/v2/transcript", reply(200, { id: JOB }));
    services.route(
      "GET",
      HOSTS.assemblyai,
      `/v2/transcript/${JOB}`,
      sequence(
        reply(200, job("transcript_queued.json")),
        reply(200, job("transcript_processing.CONSTRUCTED.json")),
        reply(200, completed),
      ),
    );
    app = await startApp(
      sandbox,
      { ...services.env(), TMPDIR: tmp },
      { wrapper: keyringWrapper(sandbox) },
    );
    assert.deepEqual(
      await invoke(app.driver, "save_api_key", { provider: "assemblyai", value: KEY }),
      {
        ok: true,
        value: null,
      },
    );
  });

  after(async () => {
    await app?.stop();
    await services?.close();
    sandbox?.cleanup();
  });

  it("uploads the clip's audio as 16 kHz mono PCM, streamed with the stored key", async () => {
    assert.deepEqual(await invoke(app.driver, "extract_and_upload", { filePath: clip }), {
      ok: true,
      value: uploadUrl,
    });
    const [upload] = services.requestsTo(HOSTS.assemblyai, "/v2/upload");
    assert.equal(upload.method, "POST");
    assert.equal(upload.headers.authorization, KEY);
    assert.equal(upload.headers["content-type"], "application/octet-stream");
    assert.equal(upload.headers["transfer-encoding"], "chunked");
    assert.equal(upload.headers["content-length"], undefined);

    const wav = readWav(upload.body);
    assert.deepEqual(
      { format: wav.format, channels: wav.channels, rate: wav.rate, bits: wav.bits },
      {
        format: 1,
        channels: 1,
        rate: 16000,
        bits: 16,
      },
    );
    const seconds = wav.dataBytes / (16000 * 2);
    assert.ok(seconds > 0.9 && seconds < 1.1, `the audio lasts ${seconds} s`);
    // The audio went through a private temporary file that is gone once the upload is done.
    const wavs = (names) => names.filter((name) => name.endsWith(".wav"));
    assert.match(wavs(tmpDuringUpload).join(), /^\.tmp[A-Za-z0-9]{6}\.wav$/);
    assert.deepEqual(wavs(readdirSync(tmp)), []);
  });

  it("starts a job on the upload and polls it until it is completed", async () => {
    assert.deepEqual(await invoke(app.driver, "assemblyai_start_transcription", { uploadUrl }), {
      ok: true,
      value: JOB,
    });
    const [start] = services.requestsTo(HOSTS.assemblyai, "/v2/transcript");
    assert.equal(start.headers.authorization, KEY);
    assert.deepEqual(start.json(), {
      audio_url: uploadUrl,
      language_detection: true,
      speaker_labels: true,
      speech_models: ["universal-3-pro", "universal-2"],
    });

    const statuses = [];
    const done = await waitFor(
      async () => {
        const polled = await invoke(app.driver, "assemblyai_poll_transcription", {
          transcriptId: JOB,
        });
        assert.equal(polled.ok, true, polled.message);
        statuses.push(polled.value.status);
        return polled.value.status === "completed" && polled.value;
      },
      { what: "a completed job" },
    );
    assert.deepEqual(statuses, ["queued", "processing", "completed"]);
    // Only what the page reads reaches it; the service's other members stay behind.
    assert.deepEqual(Object.keys(done).sort(), [
      "audio_duration",
      "id",
      "status",
      "text",
      "utterances",
      "words",
    ]);
    assert.equal(done.text, completed.text);
    assert.equal(done.audio_duration, completed.audio_duration);
    const word = ({ text, start, end, confidence }) => ({ text, start, end, confidence });
    assert.deepEqual(done.words, completed.words.map(word));
    assert.deepEqual(
      done.utterances,
      completed.utterances.map(({ speaker, text, start, end, words }) => ({
        speaker,
        text,
        start,
        end,
        words: words.map(word),
      })),
    );
    assert.deepEqual(done.words[0], { text: "Smoke", start: 250, end: 650, confidence: 0.97465 });
    for (const poll of services.requestsTo(HOSTS.assemblyai, `/v2/transcript/${JOB}`)) {
      assert.equal(poll.method, "GET");
      assert.equal(poll.headers.authorization, KEY);
    }
  });

  it("answers a job nested a million deep with the usual message, and goes on serving", async () => {
    const deep = "[".repeat(1_000_000) + "]".repeat(1_000_000);
    let objects = "";
    for (let i = 0; i < 40_000; i++) objects += '{"a":';
    for (const body of ["[".repeat(200_000), objects, deep]) {
      services.route("GET", HOSTS.assemblyai, "/v2/transcript/deep-1", reply(200, body));
      assert.deepEqual(
        await invoke(app.driver, "assemblyai_poll_transcription", { transcriptId: "deep-1" }),
        {
          ok: false,
          message: "Failed to parse AssemblyAI response: nesting deeper than 64 levels",
        },
      );
    }
    const polled = await invoke(app.driver, "assemblyai_poll_transcription", { transcriptId: JOB });
    assert.equal(polled.ok, true, polled.message);
    assert.equal(polled.value.status, "completed");
  });
});
