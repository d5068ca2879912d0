// @vitest-environment jsdom
import { act, cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { BatchEntry, Project } from "../../model/types";
import { appStore, initialState } from "../../store";
import { settle } from "../../testing/fakeCore";
import { setupCoreTests } from "../../testing/coreTests";
import {
  narrative,
  project,
  soundbite,
  soundbiteVersion,
  transcript,
} from "../../testing/sampleProject";
import { TranscriptsView } from "./TranscriptsView";

vi.setConfig({ testTimeout: 30000 });

const kit = setupCoreTests();

function open(p: Project, hasKey = true) {
  appStore.setState({
    ...initialState(),
    projects: [p],
    currentProjectId: p.id,
    currentView: "transcripts",
    apiKeyStatus: { anthropic: false, assemblyai: hasKey, google: false, openai: false },
  });
}

const entry = (fileName: string, status: BatchEntry["status"], error?: string): BatchEntry => ({
  id: fileName,
  filePath: `/m/${fileName}`,
  fileName,
  status,
  ...(error === undefined ? {} : { error }),
});

afterEach(() => {
  cleanup();
});

describe("TranscriptsView", () => {
  it("shows the queue with its rows, skips a waiting file and clears when idle", async () => {
    const user = userEvent.setup();
    open(project());
    appStore.setState({
      isTranscribing: true,
      transcriptionProgress: "2 of 3: Queued, waiting...",
      batchQueue: [
        entry("a.mov", "done"),
        entry("b.wav", "transcribing"),
        entry("c.mp4", "waiting"),
        entry("d.mp4", "error", "x".repeat(80)),
      ],
    });
    render(<TranscriptsView />);
    expect(screen.getByRole("heading", { name: /Processing Queue/ }).textContent).toBe(
      "Processing Queue (1 of 4 complete)",
    );
    const rows = screen.getAllByRole("listitem").filter((li) => li.className.includes("queue-row"));
    expect(rows.map((r) => r.textContent)).toEqual([
      "a.movComplete",
      "b.wavTranscribing...",
      "c.mp4Waiting",
      `d.mp4Failed: ${"x".repeat(60)}…${"x".repeat(80)}`,
    ]);
    // No retry while the batch runs.
    expect(screen.queryByRole("button", { name: /^Retry/ })).toBeNull();
    expect(screen.getByRole("button", { name: /2 of 3: Queued, waiting.../ })).toHaveProperty(
      "disabled",
      true,
    );
    await user.click(screen.getByRole("button", { name: "Skip c.mp4" }));
    expect(appStore.getState().batchQueue[2]?.status).toBe("cancelled");
    expect(screen.queryByRole("button", { name: /^Skip/ })).toBeNull();

    await user.click(screen.getByRole("button", { name: "Cancel All" }));
    expect(appStore.getState().transcriptionProgress).toBe("");
    expect(screen.getByRole("button", { name: "Processing..." })).toBeTruthy();

    appStore.setState({ isTranscribing: false });
    await user.click(await screen.findByRole("button", { name: "Clear" }));
    expect(appStore.getState().batchQueue).toEqual([]);
    expect(screen.queryByText(/Processing Queue/)).toBeNull();
  });

  it("opens a cut failure whole on focus and retries that file alone", async () => {
    const user = userEvent.setup();
    open(project());
    const long = `Upload failed (500 Internal Server Error): ${"the service fell over ".repeat(4)}`;
    appStore.setState({
      batchQueue: [
        entry("a.mov", "done"),
        entry("b.wav", "error", long),
        entry("c.wav", "error", "Path is not a regular file"),
      ],
    });
    kit.core.handle("extract_and_upload", () => {
      throw new Error("Upload failed (503 Service Unavailable): busy");
    });
    render(<TranscriptsView />);

    // The short message is whole already: no ellipsis, no tooltip, no extra stop in the Tab order.
    const short = screen.getByText("Failed: Path is not a regular file");
    expect(short.getAttribute("tabindex")).toBeNull();
    const cut = document.querySelector<HTMLElement>(".queue-failure")!;
    expect(cut.textContent?.startsWith(`Failed: ${long.slice(0, 60)}…`)).toBe(true);
    expect(cut.tabIndex).toBe(0);
    act(() => cut.focus());
    expect(screen.getByRole("tooltip").textContent).toBe(long);
    expect(cut.getAttribute("aria-describedby")).toBe(screen.getByRole("tooltip").id);

    expect(
      screen.getAllByRole("button", { name: /^Retry/ }).map((b) => b.getAttribute("aria-label")),
    ).toEqual(["Retry b.wav", "Retry c.wav"]);
    await user.click(screen.getByRole("button", { name: "Retry c.wav" }));
    await settle();
    expect(kit.core.callsOf("extract_and_upload").map((c) => c.args)).toEqual([
      { filePath: "/m/c.wav" },
    ]);
    expect(appStore.getState().batchQueue.map((e) => [e.fileName, e.status, e.error])).toEqual([
      ["a.mov", "done", undefined],
      ["b.wav", "error", long],
      ["c.wav", "error", "Upload failed (503 Service Unavailable): busy"],
    ]);
  });

  it("lists the transcripts with badges and counts, and removes one at once", async () => {
    const user = userEvent.setup();
    const speakers = [
      { id: "s1", label: "A", name: "A", role: "subject" },
      { id: "s2", label: "B", name: "B", role: "subject" },
    ];
    open(
      project({
        transcripts: [
          transcript({ id: "t1", sourceFileName: "one.mov", durationSeconds: 59.6, speakers }),
          transcript({
            id: "t2",
            sourceFileName: "two.srt",
            importMethod: "srt",
            durationSeconds: 3600,
          }),
          transcript({ id: "t3", sourceFileName: "three.txt", importMethod: "text", segments: [] }),
        ],
      }),
    );
    render(<TranscriptsView />);
    expect(screen.getByRole("heading", { name: /transcripts added/ }).textContent).toBe(
      "3 transcripts added · TRT 1:03:00",
    );
    const card = (name: string) =>
      screen.getByRole("button", { name: `Remove ${name}` }).closest("li") as HTMLElement;
    expect(within(card("one.mov")).getByText("Transcribed").className).toContain("chip-success");
    expect(card("one.mov").textContent).toBe("one.movTranscribed60s1 segments2 speakers");
    expect(card("two.srt").textContent).toBe("two.srtSRT1:00:001 segments1 speaker");
    expect(card("three.txt").textContent).toBe("three.txtText2:000 segments1 speaker");
    expect(screen.getByRole("button", { name: "Create Narrative" })).toHaveProperty(
      "disabled",
      false,
    );

    await user.click(screen.getByRole("button", { name: "Remove two.srt" }));
    expect(
      appStore
        .getState()
        .currentProject()
        ?.transcripts.map((t) => t.id),
    ).toEqual(["t1", "t3"]);
    expect(screen.getByRole("heading", { name: /transcripts added/ }).textContent).toBe(
      "2 transcripts added · TRT 3:00",
    );
  });

  it("says what a removal took and puts it back, stars and place included, on Undo", async () => {
    const user = userEvent.setup();
    const starred = soundbiteVersion("t1", {
      soundbites: [soundbite("t1", { userSelected: true }), soundbite("t1")],
    });
    const removed = transcript({
      id: "t1",
      sourceFileName: "one.mov",
      soundbiteVersions: [starred],
    });
    const cut = narrative();
    const clips = cut.sections[0]!.clips.map((c) => ({ ...c, transcriptId: "t1" }));
    open(
      project({
        transcripts: [removed, transcript({ id: "t2", sourceFileName: "two.srt" })],
        narratives: [{ ...cut, sections: [{ ...cut.sections[0]!, clips }] }],
        currentNarrativeIndex: 0,
      }),
    );
    render(<TranscriptsView />);
    await user.click(screen.getByRole("button", { name: "Remove one.mov" }));
    const ids = () =>
      appStore
        .getState()
        .currentProject()
        ?.transcripts.map((t) => t.id);
    expect(ids()).toEqual(["t2"]);
    expect(screen.getByRole("status").textContent).toContain(
      "Removed one.mov with 2 soundbites (1 starred). 3 clips in the rough cuts still quote it.",
    );
    appStore.getState().clearDirty();
    await user.click(screen.getByRole("button", { name: "Undo" }));
    expect(ids()).toEqual(["t1", "t2"]);
    expect(appStore.getState().currentProject()?.transcripts[0]).toBe(removed);
    expect(appStore.getState().isDirty).toBe(true);
    expect(screen.queryByRole("button", { name: "Undo" })).toBeNull();
  });

  it("names speakers and gives a segment to another speaker in the reader", async () => {
    const user = userEvent.setup();
    const speakers = [
      { id: "s1", label: "A", name: "A", role: "subject" },
      { id: "s2", label: "B", name: "B", role: "subject" },
    ];
    const words = [
      { word: "Hello", startTime: 0, endTime: 1, confidence: 0.9, speakerId: "s1" },
      { word: "Welcome", startTime: 2, endTime: 3, confidence: 0.9, speakerId: "s1" },
    ];
    open(
      project({
        transcripts: [
          transcript({
            id: "t1",
            sourceFileName: "one.mov",
            speakers,
            words,
            segments: [
              {
                id: "g1",
                speakerId: "s1",
                text: "Hello",
                startTime: 0,
                endTime: 1,
                words: [words[0]!],
              },
              {
                id: "g2",
                speakerId: "s1",
                text: "Welcome",
                startTime: 2,
                endTime: 3,
                words: [words[1]!],
              },
            ],
          }),
        ],
      }),
    );
    render(<TranscriptsView />);
    await user.click(screen.getByRole("button", { name: "Read transcript of one.mov" }));
    const name = screen.getByRole("textbox", { name: "Name of speaker B in one.mov" });
    await user.clear(name);
    await user.type(name, "Maria Lopez{Enter}");
    const picker = screen.getByRole<HTMLSelectElement>("combobox", {
      name: "Speaker of the segment at 00:00:02",
    });
    await user.selectOptions(picker, "Maria Lopez");
    const stored = appStore.getState().currentProject()!.transcripts[0]!;
    expect(stored.segments.map((g) => g.speakerId)).toEqual(["s1", "s2"]);
    expect(stored.words.map((w) => w.speakerId)).toEqual(["s1", "s2"]);
    expect(picker.value).toBe("s2");
    expect(screen.getByRole("listitem", { name: /^Maria Lopez at 00:00:02/ })).toBeTruthy();
  });

  it("warns without a key and offers the selects step in selects mode", async () => {
    const user = userEvent.setup();
    open(project({ projectMode: "selects" }), false);
    render(<TranscriptsView />);
    expect(screen.getByRole("button", { name: "Select Files to Transcribe" })).toHaveProperty(
      "disabled",
      true,
    );
    expect(screen.getByText("AssemblyAI API key not set.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Choose Selects" })).toHaveProperty("disabled", true);
    await user.click(screen.getByRole("button", { name: "Go to Settings" }));
    expect(appStore.getState().currentView).toBe("settings");
  });

  it("shows a failed import and a failed download in the alert dialog", async () => {
    const user = userEvent.setup();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    open(project({ transcripts: [transcript({ id: "t1", sourceFileName: "one.mov" })] }));
    kit.core.answerUnchecked("pick_open", () => "/s/broken.srt");
    kit.core.failures.set("/s/broken.srt", "File is not valid UTF-8");
    kit.core.answerUnchecked("pick_save", () => "/out/one - Transcript.txt");
    kit.core.failures.set("/out/one - Transcript.txt", "Failed to write file: Permission denied");
    render(<TranscriptsView />);

    await user.click(screen.getByRole("tab", { name: "Import File" }));
    await user.click(screen.getByRole("button", { name: "Import SRT" }));
    const importAlert = await screen.findByRole("alertdialog", { name: "Import failed" });
    expect(importAlert.textContent).toContain("Import failed: File is not valid UTF-8");
    await user.click(within(importAlert).getByRole("button", { name: "OK" }));
    await settle();

    await user.click(screen.getByRole("button", { name: "Download transcript for one.mov" }));
    const exportAlert = await screen.findByRole("alertdialog", { name: "Export failed" });
    expect(exportAlert.textContent).toContain(
      "Could not write to /out/one - Transcript.txt.Failed to write file: Permission denied",
    );
    expect(appStore.getState().currentProject()?.transcripts).toHaveLength(1);
  });
});

describe("a transcript without media", () => {
  it("says no media is linked and links the file picked, with its facts", async () => {
    const user = userEvent.setup();
    const imported = transcript({
      id: "srt-1",
      sourceFileName: "interview.srt",
      mediaFilePath: "",
      importMethod: "srt",
    });
    open(project({ transcripts: [imported] }));
    const facts = {
      durationSeconds: 60,
      hasVideo: true,
      frameRate: 25,
      startTimecode: { text: "10:00:00:00", rate: 25, dropFrame: false },
      timeReferenceSeconds: null,
      audioChannels: 1,
      audioSampleRate: 48000,
    };
    kit.core.handle("pick_open", () => ["/media/u/Drive/interview.mov"]);
    kit.core.handle("probe_media", () => facts);
    render(<TranscriptsView />);

    expect(screen.getByText("No media linked")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Link media… to interview.srt" }));
    await settle();
    expect(kit.core.callsOf("pick_open")[0]!.args).toMatchObject({ opts: { readOnly: true } });
    expect(kit.core.callsOf("probe_media")[0]!.args).toEqual({
      path: "/media/u/Drive/interview.mov",
    });
    const linked = appStore.getState().currentProject()!.transcripts[0]!;
    expect(linked.mediaFilePath).toBe("/media/u/Drive/interview.mov");
    expect(linked.mediaFacts).toEqual(facts);
    expect(screen.queryByText("No media linked")).toBeNull();
  });
});

describe("transcribing on this machine", () => {
  const SPEECH = {
    modelUrl: "",
    modelName: "",
    speechUrl: "http://127.0.0.1:9000/v1",
    speechModel: "whisper-1",
  };
  const NONE = { ...SPEECH, speechUrl: "", speechModel: "" };

  it.each([
    { kept: false, services: NONE, cloud: true, here: false, note: false },
    { kept: false, services: SPEECH, cloud: true, here: true, note: false },
    { kept: true, services: SPEECH, cloud: false, here: true, note: false },
    {
      kept: true,
      services: { ...SPEECH, speechModel: " " },
      cloud: false,
      here: false,
      note: true,
    },
  ])(
    "kept $kept, server $services.speechUrl: cloud $cloud, here $here",
    ({ kept, services, cloud, here, note }) => {
      open(project({ settings: { ...project().settings, localOnly: kept } }));
      appStore.setState({ localServices: services });
      render(<TranscriptsView />);
      const has = (name: string) => screen.queryByRole("button", { name }) !== null;
      expect(has("Select Files to Transcribe")).toBe(cloud);
      expect(has("Transcribe on this machine")).toBe(here);
      expect(
        screen.queryByText(
          "This project is kept on this machine: set up a speech server on this machine to transcribe here.",
        ) !== null,
      ).toBe(note);
    },
  );

  it("gives the file at the server here up at once on Cancel All", async () => {
    const user = userEvent.setup();
    open(project({ settings: { ...project().settings, localOnly: true } }), false);
    appStore.setState({ localServices: SPEECH });
    let refuse!: (error: Error) => void;
    kit.core.answerUnchecked("pick_open", () => ["/m/a.wav", "/m/b.wav"]);
    kit.core.answerUnchecked(
      "transcribe_on_this_machine",
      () => new Promise((_, reject) => (refuse = reject)),
    );
    kit.core.answerUnchecked("cancel_transcription_on_this_machine", () => {
      refuse(new Error("Transcription on this machine was cancelled"));
      return null;
    });
    render(<TranscriptsView />);
    await user.click(screen.getByRole("button", { name: "Transcribe on this machine" }));
    await screen.findByRole("status");
    await user.click(screen.getByRole("button", { name: "Cancel All" }));
    await act(settle);
    expect(kit.core.callsOf("cancel_transcription_on_this_machine")).toHaveLength(1);
    expect(appStore.getState().batchQueue.map((e) => e.status)).toEqual(["cancelled", "cancelled"]);
    expect(kit.core.callsOf("transcribe_on_this_machine")).toHaveLength(1);
    expect(appStore.getState().currentProject()!.transcripts).toEqual(project().transcripts);
  });

  it("sends the picked files to the server here and says so while it works", async () => {
    const user = userEvent.setup();
    open(project({ settings: { ...project().settings, localOnly: true } }), false);
    appStore.setState({ localServices: SPEECH });
    let answer!: (value: unknown) => void;
    kit.core.answerUnchecked("pick_open", () => ["/m/Talk.mov"]);
    kit.core.answerUnchecked(
      "transcribe_on_this_machine",
      () => new Promise((resolve) => (answer = resolve)),
    );
    render(<TranscriptsView />);
    await user.click(screen.getByRole("button", { name: "Transcribe on this machine" }));
    expect((await screen.findByRole("status")).textContent).toBe(
      "1 of 1: Transcribing on this machine…",
    );
    expect(kit.core.callsOf("transcribe_on_this_machine").map((c) => c.args)).toEqual([
      { filePath: "/m/Talk.mov" },
    ]);
    await act(async () => {
      answer({ text: "Hello.", segments: [{ start: 0, end: 1.5, text: "Hello." }], words: [] });
      await settle();
    });
    const added = appStore.getState().currentProject()!.transcripts.at(-1)!;
    expect([added.sourceFileName, added.importMethod, added.speakers[0]?.label]).toEqual([
      "Talk.mov",
      "local",
      "Speaker 1",
    ]);
    expect(screen.getByText("Transcribed on this machine")).toBeTruthy();
    expect(kit.core.callsOf("extract_and_upload")).toEqual([]);
  });
});
