import { describe, expect, it } from "vitest";
import { countDone, fileNameOf, isVideoPath, statusText, waitingEntries } from "./queue";

describe("queue rows", () => {
  it.each([
    [{ status: "waiting" }, "Waiting"],
    [{ status: "extracting" }, "Extracting audio..."],
    [{ status: "uploading" }, "Uploading..."],
    [{ status: "transcribing" }, "Transcribing..."],
    [{ status: "done" }, "Complete"],
    [{ status: "cancelled" }, "Cancelled"],
    [{ status: "error" }, "Failed"],
    [{ status: "error", error: "" }, "Failed"],
    [
      { status: "error", error: "Upload failed (500 Internal Server Error): x" },
      "Failed: Upload failed (500 Internal Server Error): x",
    ],
    [{ status: "error", error: "é".repeat(59) + "😀tail" }, "Failed: " + "é".repeat(59) + "😀"],
  ] as const)("%j reads %s", (entry, text) => {
    expect(statusText(entry)).toBe(text);
  });

  it.each([
    ["/m/INTERVIEW.MOV", true],
    ["/m/a.mkv", true],
    ["/m/a.mp4.wav", false],
    ["/m/talk.m4a", false],
    ["/m.mov/talk", false],
    ["/m/mov", false],
  ])("%s is video: %s", (path, video) => {
    expect(isVideoPath(path)).toBe(video);
  });

  it("makes waiting entries named by their last path component, in order", () => {
    const entries = waitingEntries(["/m/a.mov", "b.wav"]);
    expect(entries.map(({ filePath, fileName, status }) => [filePath, fileName, status])).toEqual([
      ["/m/a.mov", "a.mov", "waiting"],
      ["b.wav", "b.wav", "waiting"],
    ]);
    expect(new Set(entries.map((e) => e.id)).size).toBe(2);
    expect(fileNameOf("/x/")).toBe("");
    expect(countDone([{ ...entries[0]!, status: "done" }, entries[1]!])).toBe(1);
  });
});
