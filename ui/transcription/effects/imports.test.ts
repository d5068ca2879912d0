import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { noAiDeps } from "../../testing/fakeModel";
import { createAppStore } from "../../store/appStore";
import { project, transcript } from "../../testing/sampleProject";
import { formatTranscriptText } from "../transcriptText";
import type { CoreCall } from "./core";
import { downloadTranscriptText, importSrtTranscript, importTextTranscript } from "./imports";

type Handler = (args: Record<string, unknown>) => unknown;

function fakeCore(handlers: Record<string, Handler | Handler[]>) {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const core = (async (cmd: string, args: Record<string, unknown>) => {
    calls.push({ cmd, args });
    const entry = handlers[cmd];
    // A list answers its handlers one call after the other.
    const handler = Array.isArray(entry) ? entry.shift() : entry;
    if (!handler) throw new Error(`Unknown command: ${cmd}`);
    return handler(args);
  }) as CoreCall;
  return { core, calls };
}

let store: ReturnType<typeof createAppStore>;
const added = () => store.getState().currentProject()?.transcripts ?? [];

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  store = createAppStore({
    ...noAiDeps,
    deleteProjectFile: async () => undefined,
    now: () => "2026-12-15T00:00:00.000Z",
  });
  store.getState().setProjects([project({ id: "p1", transcripts: [transcript({ id: "t1" })] })]);
  store.getState().setCurrentProject("p1");
});

afterEach(() => vi.restoreAllMocks());

const SRT =
  "\uFEFF1\r\n00:00:01,000 --> 00:00:03,000\r\none two\r\n\r\n2\r\n00:00:04,000 --> 00:00:05,500\r\nthree\r\n";

describe("importSrtTranscript", () => {
  it("reads the picked file and adds it with the picked media file", async () => {
    const { core, calls } = fakeCore({
      pick_open: [() => "/s/Talk.final.srt", () => ["/m/Talk.mov"]],
      read_text_file: () => SRT,
    });
    expect(await importSrtTranscript({ store, core })).toBeNull();
    expect(calls).toEqual([
      {
        cmd: "pick_open",
        args: {
          opts: {
            title: "Select SRT file",
            readOnly: true,
            filters: [{ name: "SRT", extensions: ["srt"] }],
          },
        },
      },
      { cmd: "read_text_file", args: { path: "/s/Talk.final.srt" } },
      {
        cmd: "pick_open",
        args: {
          opts: {
            title: "Select the corresponding media file",
            readOnly: true,
            filters: [{ name: "Media", extensions: ["mp4", "mov", "wav", "mp3", "m4a", "mxf"] }],
          },
        },
      },
      // The media picked is probed for its facts; this one gives none (the command fails).
      { cmd: "probe_media", args: { path: "/m/Talk.mov" } },
    ]);
    const t = added()[1];
    expect(t).toMatchObject({
      sourceFileName: "Talk.final.srt",
      mediaFilePath: "/m/Talk.mov",
      importMethod: "srt",
      rawText: "one two\nthree",
      durationSeconds: 5.5,
      speakers: [{ label: "Speaker 1", name: "Speaker", role: "subject" }],
    });
    expect(t?.segments).toHaveLength(2);
  });

  it("adds the transcript without media when that dialog is cancelled", async () => {
    const { core } = fakeCore({
      pick_open: [() => "/s/a.srt", () => null],
      read_text_file: () => SRT,
    });
    await importSrtTranscript({ store, core });
    expect(added()[1]?.mediaFilePath).toBe("");
  });

  it("does nothing when the subtitle dialog is cancelled", async () => {
    const { core, calls } = fakeCore({ pick_open: () => null });
    expect(await importSrtTranscript({ store, core })).toBeNull();
    expect(calls).toHaveLength(1);
    expect(added()).toHaveLength(1);
    expect(store.getState().isDirty).toBe(false);
  });

  it.each([
    ["read_text_file", "File is not valid UTF-8"],
    ["pick_open", "The file dialog closed unexpectedly"],
  ])("shows Import failed when %s fails, adding nothing", async (failing, message) => {
    const fail = () => {
      throw new Error(message);
    };
    const { core } = fakeCore({
      pick_open: failing === "pick_open" ? [() => "/s/a.srt", fail] : () => "/s/a.srt",
      read_text_file: failing === "read_text_file" ? fail : () => SRT,
    });
    expect(await importSrtTranscript({ store, core })).toEqual({
      title: "Import failed",
      message: `Import failed: ${message}`,
    });
    expect(added()).toHaveLength(1);
    expect(store.getState().isDirty).toBe(false);
  });
});

describe("importTextTranscript", () => {
  it("estimates the duration at 150 words a minute and drops a byte-order mark", async () => {
    const { core, calls } = fakeCore({
      pick_open: [() => "/s/notes.txt", () => null],
      read_text_file: () => "\uFEFFOne two three. Four five",
    });
    await importTextTranscript({ store, core });
    expect(calls[0]?.args).toEqual({
      opts: {
        title: "Select text transcript",
        readOnly: true,
        filters: [{ name: "Text", extensions: ["txt", "text"] }],
      },
    });
    expect(added()[1]).toMatchObject({
      sourceFileName: "notes.txt",
      importMethod: "text",
      rawText: "One two three. Four five",
      durationSeconds: 2,
    });
    expect(added()[1]?.segments.map((s) => [s.text, s.startTime, s.endTime])).toEqual([
      ["One two three.", 0, 1],
      ["Four five", 1, 2],
    ]);
  });
});

describe("downloadTranscriptText", () => {
  it("offers the transcript's name and writes its text", async () => {
    const { core, calls } = fakeCore({
      pick_save: () => "/out/a - Transcript.txt",
      write_text_file: () => null,
    });
    expect(await downloadTranscriptText({ store, core }, "t1")).toBeNull();
    expect(calls).toEqual([
      {
        cmd: "pick_save",
        args: {
          opts: {
            defaultPath: "a - Transcript.txt",
            filters: [{ name: "Text File", extensions: ["txt"] }],
          },
        },
      },
      {
        cmd: "write_text_file",
        args: {
          path: "/out/a - Transcript.txt",
          contents: formatTranscriptText(added()[0]!),
        },
      },
    ]);
  });

  it("shows a failed write as Export failed with the path and the core's message", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { core } = fakeCore({
      pick_save: () => "/out/x.txt",
      write_text_file: () => {
        throw new Error("Failed to write file: No space left on device");
      },
    });
    expect(await downloadTranscriptText({ store, core }, "t1")).toEqual({
      title: "Export failed",
      path: "/out/x.txt",
      message: "Failed to write file: No space left on device",
    });
    expect(logged.mock.calls[0]?.[0]).toBe("[export]");
  });

  it("writes nothing when the save dialog is cancelled", async () => {
    const { core, calls } = fakeCore({ pick_save: () => null });
    expect(await downloadTranscriptText({ store, core }, "t1")).toBeNull();
    expect(calls.map((c) => c.cmd)).toEqual(["pick_save"]);
  });
});
