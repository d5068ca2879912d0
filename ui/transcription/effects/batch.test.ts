import { readFileSync } from "node:fs";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { noAiDeps } from "../../testing/fakeModel";
import type { BatchStatus, Project } from "../../model/types";
import { createAppStore } from "../../store/appStore";
import { project } from "../../testing/sampleProject";
import { settle } from "../../testing/fakeCore";
import { BatchControl, retryBatchEntry, runTranscriptionBatch, type BatchDeps } from "./batch";
import type { CoreCall } from "./core";

const recorded = (path: string) =>
  JSON.parse(readFileSync(new URL(path, import.meta.url), "utf8")) as Record<string, unknown>;
const COMPLETED = recorded(
  "../../../tests/fixtures/speech/transcript_completed_speaker_labels.openapi-example.json",
);
const QUEUED = recorded("../../../tests/fixtures/speech/transcript_queued.json");
const PROCESSING = recorded(
  "../../../tests/fixtures/speech/transcript_processing.CONSTRUCTED.json",
);
const FAILED = recorded(
  "../../../tests/fixtures/speech/transcript_error_download.CONSTRUCTED.json",
);

type Handler = (args: Record<string, unknown>) => unknown;

/** A core whose commands answer from per-command handlers; every call is recorded. */
function fakeCore(handlers: Record<string, Handler>) {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const core = (async (cmd: string, args: Record<string, unknown>) => {
    calls.push({ cmd, args });
    const handler = handlers[cmd];
    if (!handler) throw new Error(`Unknown command: ${cmd}`);
    return handler(args);
  }) as CoreCall;
  return { core, calls, of: (cmd: string) => calls.filter((c) => c.cmd === cmd) };
}

/** Per file: the job answers in order (the last repeats), or the upload's failure. */
interface FileScript {
  upload?: () => Promise<string> | string;
  polls?: Record<string, unknown>[];
}

function serviceFor(files: Record<string, FileScript>, extra: Record<string, Handler> = {}) {
  const polls = new Map<string, number>();
  return fakeCore({
    pick_open: () => Object.keys(files),
    extract_and_upload: ({ filePath }) => {
      const script = files[filePath as string] as FileScript;
      return script.upload ? script.upload() : `https://cdn.assemblyai.com/upload/${filePath}`;
    },
    assemblyai_start_transcription: ({ uploadUrl }) =>
      `job-${Object.keys(files).findIndex((f) => String(uploadUrl).endsWith(f))}`,
    assemblyai_poll_transcription: ({ transcriptId }) => {
      const id = transcriptId as string;
      const script = files[Object.keys(files)[Number(id.slice(4))] as string] as FileScript;
      const n = polls.get(id) ?? 0;
      polls.set(id, n + 1);
      const answers = script.polls ?? [COMPLETED];
      return answers[Math.min(n, answers.length - 1)];
    },
    ...extra,
  });
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

let store: ReturnType<typeof createAppStore>;
let current: Project;
let backups: Project[];
let progress: string[];
let statusHistory: Map<string, BatchStatus[]>;
let sleeps: number[];
let control: BatchControl;

beforeEach(() => {
  // Files these tests cannot probe say so in the console; that is not what they look at.
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  store = createAppStore({
    ...noAiDeps,
    deleteProjectFile: async () => undefined,
    now: () => "2026-12-15T00:00:00.000Z",
  });
  current = project({ id: "p1", transcripts: [] });
  store.getState().setProjects([current, project({ id: "p2", transcripts: [] })]);
  store.getState().setCurrentProject("p1");
  store.getState().setApiKeyStatus({ assemblyai: true });
  backups = [];
  progress = [];
  sleeps = [];
  control = new BatchControl();
  statusHistory = new Map();
  store.subscribe((state, previous) => {
    if (state.transcriptionProgress !== previous.transcriptionProgress)
      progress.push(state.transcriptionProgress);
    for (const entry of state.batchQueue) {
      const seen = statusHistory.get(entry.fileName) ?? [];
      if (seen.at(-1) !== entry.status) statusHistory.set(entry.fileName, [...seen, entry.status]);
    }
  });
});

function deps(core: CoreCall, onSleep?: () => void): BatchDeps {
  return {
    store,
    core,
    control,
    sleep: async (ms) => {
      sleeps.push(ms);
      onSleep?.();
    },
    backup: async (p) => {
      backups.push(p);
    },
  };
}

const rows = () => store.getState().batchQueue.map((e) => [e.fileName, e.status, e.error]);
const added = () => store.getState().currentProject()?.transcripts ?? [];

describe("runTranscriptionBatch", () => {
  it("keeps the facts of each file, probed while its sound is sent", async () => {
    const facts = {
      durationSeconds: 2,
      hasVideo: true,
      frameRate: 23.976,
      startTimecode: { text: "14:09:42:00", rate: 23.976, dropFrame: false },
      timeReferenceSeconds: null,
      audioChannels: 1,
      audioSampleRate: 48000,
    };
    const probe = deferred<typeof facts>();
    const { core, calls } = serviceFor(
      { "/m/A.MOV": {}, "/m/b.wav": {} },
      {
        probe_media: ({ path }) =>
          path === "/m/A.MOV" ? probe.promise : Promise.reject(new Error("unreadable")),
      },
    );
    const run = runTranscriptionBatch(deps(core));
    await vi.waitFor(() =>
      expect(calls.some((c) => c.cmd === "assemblyai_poll_transcription")).toBe(true),
    );
    probe.resolve(facts);
    expect(await run).toBe("finished");
    expect(added().map((t) => [t.sourceFileName, t.mediaFacts])).toEqual([
      ["A.MOV", facts],
      ["b.wav", undefined],
    ]);
  });

  it("transcribes each file in turn, video first extracted, and backs up the project", async () => {
    const { core, calls } = serviceFor({
      "/m/A.MOV": { polls: [QUEUED, PROCESSING, COMPLETED] },
      "/m/b.wav": {},
      "/m/c.mp4": { polls: [QUEUED, FAILED] },
    });
    expect(await runTranscriptionBatch(deps(core))).toBe("finished");
    // No probe answers here (unknown command): the transcripts come without facts.
    expect(added().map((t) => t.mediaFacts)).toEqual([undefined, undefined]);

    expect(calls[0]).toEqual({
      cmd: "pick_open",
      args: {
        opts: {
          title: "Select audio or video files",
          multiple: true,
          readOnly: true,
          filters: [
            {
              name: "Media",
              extensions: ["mp4", "mov", "wav", "mp3", "m4a", "aac", "flac", "ogg", "webm", "mxf"],
            },
          ],
        },
      },
    });
    // Strictly one file after the other.
    expect(calls.map((c) => c.cmd).filter((c) => c !== "assemblyai_poll_transcription")).toEqual([
      "pick_open",
      ...["probe_media", "extract_and_upload", "assemblyai_start_transcription"],
      ...["probe_media", "extract_and_upload", "assemblyai_start_transcription"],
      ...["probe_media", "extract_and_upload", "assemblyai_start_transcription"],
    ]);
    expect(Object.fromEntries(statusHistory)).toEqual({
      "A.MOV": ["waiting", "extracting", "transcribing", "done"],
      "b.wav": ["waiting", "uploading", "transcribing", "done"],
      "c.mp4": ["waiting", "extracting", "transcribing", "error"],
    });
    expect(rows()[2]).toEqual(["c.mp4", "error", `Transcription failed: ${String(FAILED.error)}`]);
    expect(progress).toEqual([
      "1 of 3: Extracting audio...",
      "1 of 3: Starting transcription...",
      "1 of 3: Queued, waiting...",
      "1 of 3: Processing audio...",
      "1 of 3: Transcription complete!",
      "2 of 3: Uploading...",
      "2 of 3: Starting transcription...",
      "2 of 3: Transcription complete!",
      "3 of 3: Extracting audio...",
      "3 of 3: Starting transcription...",
      "3 of 3: Queued, waiting...",
      "",
    ]);
    expect(sleeps).toEqual([3000, 3000, 3000]);
    expect(added().map((t) => [t.sourceFileName, t.mediaFilePath, t.importMethod])).toEqual([
      ["A.MOV", "/m/A.MOV", "assemblyai"],
      ["b.wav", "/m/b.wav", "assemblyai"],
    ]);
    expect(store.getState()).toMatchObject({ isTranscribing: false, transcriptionProgress: "" });
    expect(backups).toEqual([store.getState().currentProject()]);
  });

  it("reads 2 of 3: Queued, waiting... while the second file waits at the service", async () => {
    const { core } = serviceFor({
      "/m/a.wav": {},
      "/m/b.wav": { polls: [QUEUED, { status: "some-new-state" }, COMPLETED] },
      "/m/c.wav": {},
    });
    await runTranscriptionBatch(deps(core));
    expect(progress.filter((p) => p.startsWith("2 of 3"))).toEqual([
      "2 of 3: Uploading...",
      "2 of 3: Starting transcription...",
      "2 of 3: Queued, waiting...",
      "2 of 3: Transcription complete!",
    ]);
    expect(sleeps).toEqual([3000, 3000]);
  });

  it("passes over a file skipped while an earlier one uploads", async () => {
    const upload = deferred<string>();
    const { core, of } = serviceFor({
      "/m/a.wav": { upload: () => upload.promise },
      "/m/b.wav": {},
      "/m/c.wav": {},
    });
    const done = runTranscriptionBatch(deps(core));
    await settle();
    expect(rows().map((r) => r[1])).toEqual(["uploading", "waiting", "waiting"]);
    const skipped = store.getState().batchQueue[1]!.id;
    store.getState().updateBatchEntry(skipped, { status: "cancelled" });
    upload.resolve("https://cdn.assemblyai.com/upload/m/a.wav");
    await done;
    expect(rows().map((r) => r[1])).toEqual(["done", "cancelled", "done"]);
    expect(of("extract_and_upload").map((c) => c.args.filePath)).toEqual(["/m/a.wav", "/m/c.wav"]);
    expect(added().map((t) => t.sourceFileName)).toEqual(["a.wav", "c.wav"]);
  });

  it("ends an entry cancelled during polling once the service has answered", async () => {
    const { core, of } = serviceFor({
      "/m/a.wav": { polls: [PROCESSING, PROCESSING, COMPLETED] },
      "/m/b.wav": {},
    });
    // Cancel All between two polls: the job is still read to its end, nothing is added.
    await runTranscriptionBatch(
      deps(core, () => {
        control.requestCancel();
        store.getState().setTranscriptionProgress("");
      }),
    );
    expect(of("assemblyai_poll_transcription")).toHaveLength(3);
    expect(rows().map((r) => r[1])).toEqual(["cancelled", "cancelled"]);
    expect(of("extract_and_upload")).toHaveLength(1);
    expect(added()).toEqual([]);
    // The line empties at the cancel and then follows the job until the service has answered.
    expect(progress).toEqual([
      "1 of 2: Uploading...",
      "1 of 2: Starting transcription...",
      "1 of 2: Processing audio...",
      "",
      "1 of 2: Processing audio...",
      "",
      "1 of 2: Transcription complete!",
      "",
    ]);
    expect(backups).toHaveLength(1);
  });

  it("backs up the project when every file fails, each with its own message", async () => {
    const { core } = serviceFor({
      "/m/a.mov": { upload: () => Promise.reject(new Error("Path is not a regular file")) },
      "/m/b.wav": {
        upload: () => Promise.reject(new Error("Upload failed (500 Internal Server Error): x")),
      },
    });
    await runTranscriptionBatch(deps(core));
    expect(rows()).toEqual([
      ["a.mov", "error", "Path is not a regular file"],
      ["b.wav", "error", "Upload failed (500 Internal Server Error): x"],
    ]);
    expect(backups.map((p) => p.id)).toEqual(["p1"]);
  });

  it("adds nothing once another project was opened mid-batch, and takes no backup", async () => {
    const poll = deferred<Record<string, unknown>>();
    const { core, of } = serviceFor(
      { "/m/a.wav": {}, "/m/b.wav": {} },
      { assemblyai_poll_transcription: () => poll.promise },
    );
    const done = runTranscriptionBatch(deps(core));
    await settle();
    store.getState().setCurrentProject("p2");
    poll.resolve(COMPLETED);
    await done;
    const all = store.getState().projects;
    expect(all.map((p) => p.transcripts.length)).toEqual([0, 0]);
    expect(of("extract_and_upload")).toHaveLength(1);
    expect(store.getState()).toMatchObject({
      batchQueue: [],
      isTranscribing: false,
      transcriptionProgress: "",
    });
    expect(backups).toEqual([]);
  });

  it("asks for the key first and stops on a cancelled dialog", async () => {
    const { core, calls } = serviceFor({}, { pick_open: () => null });
    store.getState().setApiKeyStatus({ assemblyai: false });
    expect(await runTranscriptionBatch(deps(core))).toBe("missing-key");
    expect(calls).toEqual([]);
    store.getState().setApiKeyStatus({ assemblyai: true });
    expect(await runTranscriptionBatch(deps(core))).toBe("no-files");
    expect(store.getState()).toMatchObject({ batchQueue: [], isTranscribing: false });
    expect(backups).toEqual([]);
  });

  it("refuses the cloud service for a project kept on this machine, key or not", async () => {
    const { core, calls } = serviceFor({ "/m/a.wav": {} });
    for (const assemblyai of [true, false]) {
      store.getState().setApiKeyStatus({ assemblyai });
      store.getState().updateProjectSettings({ localOnly: true });
      expect(await runTranscriptionBatch(deps(core))).toBe("kept-local");
    }
    expect(calls).toEqual([]);
    expect(store.getState()).toMatchObject({ batchQueue: [], isTranscribing: false });
  });

  it("goes on after a poll command fails and after a job that never says why it failed", async () => {
    const { core } = serviceFor(
      { "/m/a.wav": { polls: [{ status: "error" }] }, "/m/b.wav": {} },
      {
        assemblyai_start_transcription: ({ uploadUrl }) => {
          if (String(uploadUrl).endsWith("b.wav"))
            throw new Error("AssemblyAI error (401 Unauthorized): bad key");
          return "job-0";
        },
      },
    );
    await runTranscriptionBatch(deps(core));
    expect(rows()).toEqual([
      ["a.wav", "error", "Transcription failed"],
      ["b.wav", "error", "AssemblyAI error (401 Unauthorized): bad key"],
    ]);
  });

  it("retries one failed file in its place and leaves the other rows as they were", async () => {
    let refusals = 1;
    const { core, of } = serviceFor({
      "/m/a.wav": {},
      "/m/b.wav": {
        upload: () =>
          refusals-- > 0
            ? Promise.reject(new Error("Upload failed (503 Service Unavailable): busy"))
            : "https://cdn.assemblyai.com/upload//m/b.wav",
      },
      "/m/c.wav": {},
    });
    await runTranscriptionBatch(deps(core));
    const failed = store.getState().batchQueue[1]?.id as string;
    // Only a failed row has a retry; the finished one is left alone.
    const done = store.getState().batchQueue[0]?.id as string;
    expect(await retryBatchEntry(deps(core), done)).toBe("no-files");
    expect(of("extract_and_upload")).toHaveLength(3);

    progress = [];
    expect(await retryBatchEntry(deps(core), failed)).toBe("finished");
    expect(rows()).toEqual([
      ["a.wav", "done", undefined],
      ["b.wav", "done", undefined],
      ["c.wav", "done", undefined],
    ]);
    expect(statusHistory.get("b.wav")).toEqual([
      "waiting",
      "uploading",
      "error",
      "waiting",
      "uploading",
      "transcribing",
      "done",
    ]);
    expect(of("extract_and_upload").map((c) => c.args.filePath)).toEqual([
      "/m/a.wav",
      "/m/b.wav",
      "/m/c.wav",
      "/m/b.wav",
    ]);
    expect(progress[0]).toBe("2 of 3: Uploading...");
    expect(added().map((t) => t.sourceFileName)).toEqual(["a.wav", "c.wav", "b.wav"]);
    expect(backups).toHaveLength(2);
    expect(store.getState().isTranscribing).toBe(false);
  });

  it("retries nothing while a batch runs or without the key", async () => {
    const { core, of } = serviceFor({
      "/m/a.wav": { upload: () => Promise.reject(new Error("x")) },
    });
    await runTranscriptionBatch(deps(core));
    const failed = store.getState().batchQueue[0]?.id as string;
    store.getState().setIsTranscribing(true);
    expect(await retryBatchEntry(deps(core), failed)).toBe("busy");
    store.getState().setIsTranscribing(false);
    store.getState().setApiKeyStatus({ assemblyai: false });
    expect(await retryBatchEntry(deps(core), failed)).toBe("missing-key");
    expect(of("extract_and_upload")).toHaveLength(1);
    expect(rows()).toEqual([["a.wav", "error", "x"]]);
  });
});

describe("transcription on this machine", () => {
  const SPEECH = {
    modelUrl: "",
    modelName: "",
    speechUrl: "http://127.0.0.1:9000/v1",
    speechModel: "whisper-1",
  };
  const answer = (text: string) => ({
    text,
    duration: 2,
    segments: [{ start: 0, end: 2, text }],
    words: [{ word: text, start: 0, end: 2 }],
  });

  /** The server's answers per file; a failure rejects with its message. */
  function localCore(files: Record<string, () => Promise<unknown>>) {
    return fakeCore({
      pick_open: () => Object.keys(files),
      transcribe_on_this_machine: ({ filePath }) => (files[filePath as string] as () => unknown)(),
    });
  }

  beforeEach(() => {
    store.getState().setApiKeyStatus({ assemblyai: false });
    store.getState().updateProjectSettings({ localOnly: true });
    store.getState().setLocalServices(SPEECH);
  });

  it("sends each file in one request in a kept project without a key, and retries it there", async () => {
    let refusals = 1;
    const { core, calls } = localCore({
      "/m/A.MOV": async () => answer("Hello."),
      "/m/b.wav": async () => {
        if (refusals-- > 0)
          throw new Error("Could not reach the local speech service at http://127.0.0.1:9000/v1");
        return answer("Again.");
      },
    });
    expect(await runTranscriptionBatch(deps(core), "this-machine")).toBe("finished");
    expect(calls.map((c) => [c.cmd, c.args.filePath ?? c.args.path])).toEqual([
      ["pick_open", undefined],
      ["probe_media", "/m/A.MOV"],
      ["transcribe_on_this_machine", "/m/A.MOV"],
      ["probe_media", "/m/b.wav"],
      ["transcribe_on_this_machine", "/m/b.wav"],
    ]);
    expect(rows()).toEqual([
      ["A.MOV", "done", undefined],
      ["b.wav", "error", "Could not reach the local speech service at http://127.0.0.1:9000/v1"],
    ]);
    expect(progress).toEqual([
      "1 of 2: Transcribing on this machine…",
      "2 of 2: Transcribing on this machine…",
      "",
    ]);
    expect(added().map((t) => [t.sourceFileName, t.importMethod, t.rawText])).toEqual([
      ["A.MOV", "local", "Hello."],
    ]);
    expect(backups).toHaveLength(1);

    const failed = store.getState().batchQueue[1]?.id as string;
    expect(await retryBatchEntry(deps(core), failed)).toBe("finished");
    expect(statusHistory.get("b.wav")).toEqual([
      "waiting",
      "transcribing",
      "error",
      "waiting",
      "transcribing",
      "done",
    ]);
    expect(calls.filter((c) => c.cmd === "extract_and_upload")).toEqual([]);
    expect(added().map((t) => t.rawText)).toEqual(["Hello.", "Again."]);
  });

  it("stops after the file the server is working on when cancelled", async () => {
    const first = deferred<unknown>();
    const { core, of } = localCore({
      "/m/a.wav": () => first.promise,
      "/m/b.wav": async () => answer("b"),
    });
    const run = runTranscriptionBatch(deps(core), "this-machine");
    await vi.waitFor(() => expect(of("transcribe_on_this_machine")).toHaveLength(1));
    control.requestCancel();
    first.resolve(answer("a"));
    expect(await run).toBe("finished");
    expect(rows().map((r) => r[1])).toEqual(["cancelled", "cancelled"]);
    expect(of("transcribe_on_this_machine")).toHaveLength(1);
    expect(added()).toEqual([]);
  });

  it("needs a speech server with its model, and asks nothing before", async () => {
    const { core, calls } = localCore({ "/m/a.wav": async () => answer("a") });
    for (const services of [
      { ...SPEECH, speechUrl: " " },
      { ...SPEECH, speechModel: "" },
    ]) {
      store.getState().setLocalServices(services);
      expect(await runTranscriptionBatch(deps(core), "this-machine")).toBe("no-local-server");
    }
    expect(calls).toEqual([]);
    expect(store.getState()).toMatchObject({ batchQueue: [], isTranscribing: false });
  });
});
