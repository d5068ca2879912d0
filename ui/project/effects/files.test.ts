import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetTransport, setTransport } from "../../bridge";
import type { Project } from "../../model/types";
import { FakeCore, settle, type FakeCoreOptions } from "../../testing/fakeCore";
import { narrative, project, soundbiteVersion, transcript } from "../../testing/sampleProject";
import {
  createBackup,
  deleteProjectFile,
  listBackups,
  loadRegisteredProjects,
  loadRegisteredProjectsNoting,
  registerProject,
  restoreBackup,
  noteRemovedSoundbiteVersions,
  openProjectFile,
  saveProjectSafely,
  writeProject,
} from "./files";
import { serializeProject } from "../format";

let core: FakeCore;

// Every case runs over both paths to the core: the message channel and the scheme.
const TRANSPORTS: [string, FakeCoreOptions][] = [
  ["message channel", {}],
  ["scheme", { scheme: true }],
];
let transport: FakeCoreOptions = {};

afterEach(() => {
  resetTransport();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const PATH = "/home/u/Films/My.Film.tessaro";

function withNarratives(count: number, overrides: Partial<Project> = {}): Project {
  return project({
    filePath: PATH,
    narratives: Array.from({ length: count }, () => narrative()),
    currentNarrativeIndex: count - 1,
    ...overrides,
  });
}

describe.each(TRANSPORTS)("over the %s", (_, options) => {
  beforeEach(() => {
    transport = options;
    core = new FakeCore(options);
    setTransport(core);
  });

  afterEach(() => {
    // Whatever went through, it went the way this case asked for.
    if (!options.scheme) expect(core.schemeCalls).toBe(0);
  });

  describe("saveProjectSafely", () => {
    it("writes when the file is missing, blank or damaged", async () => {
      const p = withNarratives(1);
      expect(await saveProjectSafely(p)).toBe(true);
      expect(core.files.get(PATH)).toBe(serializeProject(p));

      core.files.set(PATH, "  \n");
      expect(await saveProjectSafely(p)).toBe(true);
      core.files.set(PATH, "{ damaged");
      expect(await saveProjectSafely(p)).toBe(true);
      expect(core.files.get(PATH)).toBe(serializeProject(p));
    });

    it("refuses to replace a file with more narratives or soundbite versions, with a warning", async () => {
      const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
      const richer = withNarratives(2);
      core.files.set(PATH, serializeProject(richer));
      const stale = withNarratives(1);
      expect(await saveProjectSafely(stale)).toBe(false);
      expect(core.files.get(PATH)).toBe(serializeProject(richer));
      expect(warn).toHaveBeenCalledWith(
        "[safeSave] Skipping save — in-memory has less data than disk. Narratives: 1 vs 2, Soundbite versions: 0 vs 0",
      );

      const t = transcript({ soundbiteVersions: [soundbiteVersion("t"), soundbiteVersion("t")] });
      core.files.set(PATH, serializeProject(withNarratives(1, { transcripts: [t] })));
      const fewerVersions = withNarratives(3, {
        transcripts: [{ ...t, soundbiteVersions: [t.soundbiteVersions[0]!] }],
      });
      expect(await saveProjectSafely(fewerVersions)).toBe(false);
    });

    it("lets the file lose the soundbite versions of a transcript removed on purpose, no more", async () => {
      const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
      const t = transcript({ soundbiteVersions: [soundbiteVersion("t"), soundbiteVersion("t")] });
      const other = transcript({ id: "t2", soundbiteVersions: [soundbiteVersion("t2")] });
      const before = withNarratives(1, { transcripts: [t, other] });
      expect(await saveProjectSafely(before)).toBe(true);
      const removed = withNarratives(1, { transcripts: [other] });
      expect(await saveProjectSafely(removed)).toBe(false);

      noteRemovedSoundbiteVersions(PATH, 2);
      expect(await saveProjectSafely(removed)).toBe(true);
      expect(core.files.get(PATH)).toBe(serializeProject(removed));
      // Once written, the removal excuses nothing more.
      expect(await saveProjectSafely(withNarratives(1, { transcripts: [] }))).toBe(false);

      // Undo before the next save takes the allowance back.
      expect(await saveProjectSafely(before)).toBe(true);
      noteRemovedSoundbiteVersions(PATH, 2);
      noteRemovedSoundbiteVersions(PATH, -2);
      expect(await saveProjectSafely(removed)).toBe(false);
      expect(warn).toHaveBeenCalled();
    });

    it("counts a file written elsewhere afresh, not from what it wrote last", async () => {
      vi.spyOn(console, "warn").mockImplementation(() => undefined);
      const p = withNarratives(1);
      await saveProjectSafely(p);
      core.files.set(PATH, serializeProject(withNarratives(2)));
      expect(await saveProjectSafely(p)).toBe(false);
    });

    it("lets a write failure reach the caller", async () => {
      core.failures.set(PATH, "Failed to write file: No space left on device");
      await expect(saveProjectSafely(withNarratives(0))).rejects.toThrow(
        "Failed to write file: No space left on device",
      );
    });
  });

  describe("save ordering", () => {
    it("never lets an earlier state land after a later one, and coalesces a burst", async () => {
      const held = new FakeCore({ ...transport, manualAnswers: true });
      setTransport(held);
      const states = Array.from({ length: 20 }, (_, i) =>
        withNarratives(1, { name: `state ${i}`, id: "same" }),
      );
      const results = states.map((s) => saveProjectSafely(s));
      let done = false;
      const all = Promise.all(results).finally(() => (done = true));
      // Answer whatever is outstanding, newest first, until every save has settled.
      for (let round = 0; round < 100 && !done; round++) {
        await settle();
        if (held.pending.length > 0) held.release(held.pending.length - 1);
      }
      expect(await all).toEqual(states.map(() => true));
      expect(held.callsOf("write_text_file")).toHaveLength(2);
      expect(held.files.get(PATH)).toBe(serializeProject(states[19]!));
    });

    it("keeps a plain write behind a save already started", async () => {
      const held = new FakeCore({ ...transport, manualAnswers: true });
      setTransport(held);
      const older = withNarratives(1, { name: "older" });
      const restored = withNarratives(0, { name: "restored" });
      const saving = saveProjectSafely(older);
      const writing = writeProject(restored);
      await settle();
      expect(held.pending.map((p) => p.call.cmd)).toEqual(["read_text_file"]);
      let done = false;
      const all = Promise.all([saving, writing]).finally(() => (done = true));
      for (let round = 0; round < 100 && !done; round++) {
        held.release();
        await settle();
      }
      await all;
      // Asking for a file's stamp reads nothing; the order of reads and writes is the point.
      const fileCalls = held.calls
        .map((c) => c.cmd)
        .filter((cmd) => cmd !== "file_stamp" && cmd !== "last_write_stamp");
      expect(fileCalls).toEqual(["read_text_file", "write_text_file", "write_text_file"]);
      expect(held.files.get(PATH)).toBe(serializeProject(restored));
    });
  });

  describe("loadRegisteredProjects", () => {
    it("reads each listed file, skips blank ones, drops unreadable ones and sorts newest first", async () => {
      const older = project({ id: "old", updatedAt: "2026-01-01T10:00:00.000Z" });
      const newer = project({ id: "new", updatedAt: "2026-01-01T12:00:00+01:00" });
      const newest = project({ id: "newest", updatedAt: "2026-01-01T11:30:00.000Z" });
      core.files.set("/p/old.tessaro", serializeProject(older));
      core.files.set("/p/new.tessaro", serializeProject(newer));
      core.files.set("/p/newest.tessaro", serializeProject(newest));
      core.files.set("/p/blank.tessaro", "\n\t ");
      core.files.set("/p/broken.tessaro", '{"id": ');
      core.files.set("/p/array.tessaro", "[1, 2]");
      core.failures.set("/p/huge.tessaro", "Refusing to read 200 MB: the limit is 128 MB.");
      core.registry.push(
        "/p/old.tessaro",
        "/p/gone.tessaro",
        "/p/new.tessaro",
        "/p/blank.tessaro",
        "/p/broken.tessaro",
        "/p/array.tessaro",
        "/p/huge.tessaro",
        "/p/newest.tessaro",
      );
      const loaded = await loadRegisteredProjects();
      expect(loaded.map((p) => p.id)).toEqual(["newest", "new", "old"]);
      expect(loaded.find((p) => p.id === "old")!.filePath).toBe("/p/old.tessaro");
      // Listed from the core's summaries: no file's text came into the page.
      expect(core.callsOf("read_text_file")).toEqual([]);
      // Too large for this build is a reason that may pass: that one stays registered.
      expect(core.registry).toEqual([
        "/p/old.tessaro",
        "/p/new.tessaro",
        "/p/blank.tessaro",
        "/p/huge.tessaro",
        "/p/newest.tessaro",
      ]);
    });

    it("keeps files that may be readable later, with the reason, and drops the rest", async () => {
      const TOO_LARGE =
        "Refusing to read 2100 MB: the limit is 2048 MB. If this is a real project file, something has gone wrong with it.";
      const DENIED = "Failed to read file: Permission denied";
      // The read's failure (none: the file is missing) and the reason it stays listed with
      // (none: it drops out).
      const cases: [path: string, failure: string | null, reason: string | null][] = [
        ["/home/u/Big.film.tessaro", TOO_LARGE, TOO_LARGE],
        ["/home/u/Locked.tessaro", DENIED, DENIED],
        ["/mnt/raid/Films/River.tessaro", null, "Drive not connected"],
        // On a connected drive, or at home, the file is gone.
        ["/mnt/other/Films/Gone.tessaro", null, null],
        ["/home/u/Gone.tessaro", null, null],
        ["/home/u/Revoked.tessaro", "Access denied: path is not granted", null],
      ];
      core.absentVolumes.add("/mnt/raid");
      for (const [path, failure] of cases) {
        if (failure) core.failures.set(path, failure);
        core.registry.push(path);
      }
      const { projects, waiting, unreadable } = await loadRegisteredProjectsNoting();
      expect(projects).toEqual([]);
      const kept = cases.filter(([, , reason]) => reason !== null);
      expect(waiting).toEqual(
        kept.map(([path, , reason]) => ({
          path,
          name: path
            .split("/")
            .pop()!
            .replace(/\.tessaro$/, ""),
          reason,
        })),
      );
      expect(core.registry).toEqual(kept.map(([path]) => path));
      expect([...unreadable.keys()]).toEqual(cases.map(([path]) => path));

      // Read again on the next showing: a drive plugged back in lists its project.
      core.absentVolumes.clear();
      const river = project({ id: "river", filePath: "/mnt/raid/Films/River.tessaro" });
      core.files.set(river.filePath, serializeProject(river));
      const again = await loadRegisteredProjectsNoting();
      expect(again.projects.map((p) => p.id)).toEqual(["river"]);
      expect(again.waiting.map((w) => w.path)).toEqual(kept.slice(0, 2).map(([path]) => path));
    });

    it("gives an empty list when the registry cannot be read", async () => {
      core.answerUnchecked("registry_list", () => {
        throw new Error("store unreadable");
      });
      expect(await loadRegisteredProjects()).toEqual([]);
    });
  });

  describe("registry and deletion", () => {
    it("registers a path and lets the failure through", async () => {
      await registerProject("/p/a.tessaro");
      expect(core.registry).toEqual(["/p/a.tessaro"]);
      core.answerUnchecked("registry_add", () => {
        throw new Error("Access denied");
      });
      await expect(registerProject("/p/b.tessaro")).rejects.toThrow("Access denied");
    });

    it("deletes the file, ignoring its failure, then leaves the registry", async () => {
      core.registry.push("/p/a.tessaro", "/p/b.tessaro");
      core.files.set("/p/a.tessaro", "{}");
      await deleteProjectFile("/p/a.tessaro");
      await deleteProjectFile("/p/b.tessaro");
      expect(core.files.has("/p/a.tessaro")).toBe(false);
      expect(core.registry).toEqual([]);
    });
  });

  describe("backups", () => {
    const at = (iso: string) => vi.setSystemTime(new Date(iso));

    it("keeps the three newest over all reasons; the fourth deletes the oldest", async () => {
      vi.useFakeTimers({ toFake: ["Date"] });
      const p = withNarratives(1);
      const other = project({ filePath: "/home/u/Films/My.tessaro" });
      at("2026-05-01T09:00:00.000Z");
      await createBackup(other, "narrative");
      at("2026-05-01T10:00:00.000Z");
      await createBackup(p, "transcription");
      at("2026-05-01T11:00:00.000Z");
      await createBackup(p, "narrative");
      at("2026-05-01T12:00:00.000Z");
      await createBackup(p, "soundbites");
      expect((await listBackups(PATH)).length).toBe(3);
      at("2026-05-01T13:00:00.000Z");
      await createBackup(p, "narrative");
      const left = await listBackups(PATH);
      expect(left.map((b) => `${b.timestamp} ${b.reason}`)).toEqual([
        "2026-05-01T13:00:00 narrative",
        "2026-05-01T12:00:00 soundbites",
        "2026-05-01T11:00:00 narrative",
      ]);
      expect(core.files.get(left[0]!.path)).toBe(serializeProject(p));
      // The backup of My.tessaro is not one of My.Film.tessaro's and is left alone.
      expect(core.files.has("/home/u/Films/My.2026-05-01T09-00-00.narrative.tessaro.bak")).toBe(
        true,
      );
    });

    it("lets a second backup of the same reason within a second replace the first", async () => {
      vi.useFakeTimers({ toFake: ["Date"] });
      at("2026-05-01T10:00:00.100Z");
      await createBackup(withNarratives(1, { name: "first" }), "narrative");
      at("2026-05-01T10:00:00.900Z");
      await createBackup(withNarratives(1, { name: "second" }), "narrative");
      const list = await listBackups(PATH);
      expect(list).toHaveLength(1);
      expect(core.files.get(list[0]!.path)).toContain('"name": "second"');
    });

    it("lists nothing when the folder cannot be listed", async () => {
      core.failures.set("/home/u/Films/", "Failed to read directory: denied");
      expect(await listBackups(PATH)).toEqual([]);
    });

    it("restores a backup with fewer narratives over the file, and later saves go through", async () => {
      vi.useFakeTimers({ toFake: ["Date"] });
      at("2026-05-01T10:00:00.000Z");
      const one = withNarratives(1, { id: "p" });
      await createBackup(one, "narrative");
      const two = withNarratives(2, { id: "p" });
      await writeProject(two);
      at("2026-06-01T08:00:00.000Z");
      const [backup] = await listBackups(PATH);
      const restored = await restoreBackup(backup!.path, PATH);
      expect(restored.narratives).toHaveLength(1);
      expect(restored.updatedAt).toBe("2026-06-01T08:00:00.000Z");
      expect(restored.filePath).toBe(PATH);
      expect(JSON.parse(core.files.get(PATH)!).narratives).toHaveLength(1);
      expect(await saveProjectSafely({ ...restored, name: "edited" })).toBe(true);
    });

    it("reports a restore whose backup cannot be read or parsed", async () => {
      await expect(restoreBackup("/home/u/Films/missing.bak", PATH)).rejects.toThrow();
      core.files.set("/home/u/Films/bad.bak", "not json");
      await expect(restoreBackup("/home/u/Films/bad.bak", PATH)).rejects.toThrow();
    });
  });
});

describe("with the core's file stamps", () => {
  beforeEach(() => {
    core = new FakeCore({ scheme: true, stamps: true });
    setTransport(core);
  });

  it("does not read back a file unchanged since this page wrote it, but reads a changed one", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const p = withNarratives(1);
    expect(await saveProjectSafely(p)).toBe(true);
    const reads = () => core.callsOf("read_text_file").length;
    const before = reads();
    expect(await saveProjectSafely(withNarratives(1, { name: "renamed" }))).toBe(true);
    expect(reads()).toBe(before);

    // Another program wrote more narratives: the stamp differs, the file is read and protected.
    core.files.set(PATH, serializeProject(withNarratives(2)));
    expect(await saveProjectSafely(p)).toBe(false);
    expect(reads()).toBe(before + 1);
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it("protects a file another program wrote right after this page's write was made", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const held = new FakeCore({ scheme: true, stamps: true, manualAnswers: true });
    setTransport(held);
    /** Answers the calls `promise` makes in turn, `before` each answer. */
    const answered = async <T>(promise: Promise<T>, before?: (cmd: string) => void) => {
      let done = false;
      const out = promise.finally(() => (done = true));
      for (let round = 0; round < 200 && !done; round++) {
        await settle();
        const next = held.pending[0];
        if (!next) continue;
        before?.(next.call.cmd);
        held.release();
      }
      return out;
    };
    const theirs = serializeProject(withNarratives(2));
    // The other program's write lands after this page's write, before the page hears of it.
    const saved = answered(saveProjectSafely(withNarratives(1)), (cmd) => {
      if (cmd === "write_text_file") held.files.set(PATH, theirs);
    });
    expect(await saved).toBe(true);
    expect(await answered(saveProjectSafely(withNarratives(1, { name: "renamed" })))).toBe(false);
    expect(held.files.get(PATH)).toBe(theirs);
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it("does not read back a file unchanged since it was opened, but reads a changed one", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const onDisk = (id: string) =>
      withNarratives(2, { id, filePath: `/p/${id}.tessaro`, name: id });
    const kept = onDisk("kept");
    const edited = onDisk("edited");
    for (const p of [kept, edited]) {
      core.files.set(p.filePath, serializeProject(p));
      core.registry.push(p.filePath);
    }
    const opened = await Promise.all([kept, edited].map((p) => openProjectFile(p.filePath)));
    const reads = () => core.callsOf("read_text_file").length;
    const before = reads();
    const open = (id: string) => opened.find((p) => p.id === id)!;

    expect(await saveProjectSafely({ ...open("kept"), name: "renamed" })).toBe(true);
    expect(reads()).toBe(before);
    expect(core.files.get(kept.filePath)).toContain('"name": "renamed"');

    // Another program added a narrative after the file was opened: read and protected.
    core.files.set(edited.filePath, serializeProject(withNarratives(3, { id: "edited" })));
    expect(await saveProjectSafely({ ...open("edited"), name: "renamed" })).toBe(false);
    expect(reads()).toBe(before + 1);
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it("lists each file as it is now without reading it into the page", async () => {
    const a = project({ id: "a", name: "A", filePath: "/p/a.tessaro" });
    const b = project({ id: "b", name: "B", filePath: "/p/b.tessaro" });
    core.files.set(a.filePath, serializeProject(a));
    core.files.set(b.filePath, serializeProject(b));
    core.registry.push(a.filePath, b.filePath);
    expect((await loadRegisteredProjects()).map((p) => p.name).sort()).toEqual(["A", "B"]);

    // Edited on disk by something else: listed with its new counts.
    core.files.set(b.filePath, serializeProject({ ...b, narratives: [narrative(), narrative()] }));
    const again = await loadRegisteredProjects();
    expect(again.find((p) => p.id === "b")!.versionCount).toBe(2);

    // What this page writes is listed as written.
    await writeProject({ ...a, name: "A renamed" });
    const listedNow = await loadRegisteredProjects();
    expect(listedNow.find((p) => p.id === "a")!.name).toBe("A renamed");

    // A deleted file leaves the list.
    core.files.delete(b.filePath);
    expect((await loadRegisteredProjects()).map((p) => p.id)).toEqual(["a"]);
    expect(core.callsOf("read_text_file")).toEqual([]);
    expect(core.callsOf("project_summary").map((c) => c.args.path)).toEqual([
      ...[a.filePath, b.filePath],
      ...[a.filePath, b.filePath],
      ...[a.filePath, b.filePath],
      ...[a.filePath, b.filePath],
    ]);
  });

  it("opens unchanged projects without reading them again, and a changed one as it is now", async () => {
    const a = project({ id: "a", name: "A", filePath: "/p/a.tessaro" });
    const b = project({ id: "b", name: "B", filePath: "/p/b.tessaro" });
    core.files.set(a.filePath, serializeProject(a));
    core.files.set(b.filePath, serializeProject(b));
    const reads = () => core.callsOf("read_text_file").map((c) => c.args.path);
    expect((await openProjectFile(a.filePath)).name).toBe("A");
    expect((await openProjectFile(b.filePath)).name).toBe("B");
    expect(reads()).toEqual([a.filePath, b.filePath]);

    await openProjectFile(a.filePath);
    expect(reads()).toHaveLength(2);

    // Edited on disk by something else: read again, with its new counts.
    core.files.set(b.filePath, serializeProject({ ...b, narratives: [narrative(), narrative()] }));
    expect((await openProjectFile(b.filePath)).narratives).toHaveLength(2);
    expect(reads()).toEqual([a.filePath, b.filePath, b.filePath]);

    // What this page writes opens as written, without a read.
    await writeProject({ ...a, name: "A renamed" });
    expect((await openProjectFile(a.filePath)).name).toBe("A renamed");
    expect(reads()).toHaveLength(3);

    // Gone, blank or not a project: the reader's message, and nothing is kept of it.
    core.files.delete(b.filePath);
    await expect(openProjectFile(b.filePath)).rejects.toThrow(
      "Path validation failed: /p/b.tessaro does not exist",
    );
    core.files.set(b.filePath, " \n");
    await expect(openProjectFile(b.filePath)).rejects.toThrow("The file holds no Tessaro project");
    core.files.set(b.filePath, "[]");
    await expect(openProjectFile(b.filePath)).rejects.toThrow(
      "The project file does not hold a project",
    );
    expect(core.schemeCalls).toBeGreaterThan(0);
  });

  it("makes a backup by copying the file while it holds the project, else sends the text", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.useFakeTimers({ toFake: ["Date"] });
    const backupWrites = () =>
      core.callsOf("write_text_file").filter((c) => c.args.path.endsWith(".bak")).length;
    const at = (iso: string) => vi.setSystemTime(new Date(iso));

    // Just saved, and opened and never written: the file holds the project.
    const saved = withNarratives(1);
    await writeProject(saved);
    const listedPath = "/home/u/Films/Listed.tessaro";
    core.files.set(listedPath, serializeProject(project({ id: "listed", filePath: listedPath })));
    core.registry.push(listedPath);
    const listedProject = await openProjectFile(listedPath);
    const cases: [what: string, p: Project, copied: boolean][] = [
      ["as saved", saved, true],
      ["an equal project object", { ...saved }, true],
      ["as opened from its file", listedProject, true],
      ["with a change not saved yet", { ...saved, name: "unsaved" }, false],
    ];
    for (const [index, [what, p, copied]] of cases.entries()) {
      at(`2026-05-01T1${index}:00:00.000Z`);
      const copies = core.callsOf("copy_project_file").length;
      const writes = backupWrites();
      await createBackup(p, "narrative");
      const [newest] = await listBackups(p.filePath);
      expect(core.files.get(newest!.path), what).toBe(serializeProject(p));
      expect(core.callsOf("copy_project_file").length - copies, what).toBe(copied ? 1 : 0);
      expect(backupWrites() - writes, what).toBe(copied ? 0 : 1);
    }

    // Another program rewrote the file: its text is not the project's, so the text is sent.
    core.files.set(PATH, serializeProject(saved) + "\n");
    at("2026-05-01T15:00:00.000Z");
    await createBackup(saved, "soundbites");
    const [last] = await listBackups(PATH);
    expect(last!.reason).toBe("soundbites");
    expect(core.files.get(last!.path)).toBe(serializeProject(saved));
  });
});
