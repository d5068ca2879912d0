import { describe, expect, it } from "vitest";
import {
  backupPathFor,
  backupTimestamp,
  backupsAmong,
  recognizeBackup,
  stemOf,
} from "./backupNames";

describe("backup names", () => {
  it("takes the stem without a final .tessaro, or the whole name", () => {
    expect(stemOf("/f/My.Film.tessaro")).toBe("My.Film");
    expect(stemOf("/f/notes.txt")).toBe("notes.txt");
    expect(stemOf("/f/a.tessaro.tessaro")).toBe("a.tessaro");
  });

  it("names a backup by the UTC time of its moment", () => {
    const lateEvening = new Date(Date.UTC(2026, 11, 31, 23, 30, 5, 999));
    expect(backupTimestamp(lateEvening)).toBe("2026-12-31T23-30-05");
    expect(backupPathFor("/home/u/Films/My.Film.tessaro", lateEvening, "narrative")).toBe(
      "/home/u/Films/My.Film.2026-12-31T23-30-05.narrative.tessaro.bak",
    );
  });

  it("recognises a dotted stem's backups and not a shorter stem's", () => {
    const film = "/f/My.Film.tessaro";
    const my = "/f/My.tessaro";
    const filmBackup = "/f/My.Film.2026-01-02T03-04-05.soundbites.tessaro.bak";
    const myBackup = "/f/My.2026-01-02T03-04-05.narrative.tessaro.bak";
    expect(recognizeBackup(filmBackup, film, (t) => `at ${t}`)).toEqual({
      path: filmBackup,
      timestamp: "2026-01-02T03:04:05",
      reason: "soundbites",
      displayTime: "at 2026-01-02T03:04:05",
    });
    expect(recognizeBackup(myBackup, film)).toBeNull();
    expect(recognizeBackup(filmBackup, my)).toBeNull();
    expect(recognizeBackup(myBackup, my)?.reason).toBe("narrative");
  });

  it.each([
    "/f/My.2026-01-02T03-04-05.export.tessaro.bak",
    "/f/My.2026-1-02T03-04-05.narrative.tessaro.bak",
    "/f/My.2026-01-02T03:04:05.narrative.tessaro.bak",
    "/f/My.2026-01-02T03-04-05.narrative.tessaro.bak.tmp",
    "/f/.2026-01-02T03-04-05.narrative.tessaro.bak",
    "/f/My.tessaro",
  ])("does not take %s for a backup of My.tessaro", (path) => {
    expect(recognizeBackup(path, "/f/My.tessaro")).toBeNull();
  });

  it("lists the recognised entries newest first and shows the local time of the UTC moment", () => {
    const entries = [
      "/f/My.2026-01-02T03-04-05.narrative.tessaro.bak",
      "/f/My.tessaro",
      "/f/My.2026-03-02T03-04-05.transcription.tessaro.bak",
      "/f/Other.2026-05-02T03-04-05.transcription.tessaro.bak",
      "/f/My.2026-02-02T03-04-05.soundbites.tessaro.bak",
    ];
    const list = backupsAmong(entries, "/f/My.tessaro");
    expect(list.map((b) => b.timestamp)).toEqual([
      "2026-03-02T03:04:05",
      "2026-02-02T03:04:05",
      "2026-01-02T03:04:05",
    ]);
    expect(list[0]!.displayTime).toBe(new Date(Date.UTC(2026, 2, 2, 3, 4, 5)).toLocaleString());
  });
});
