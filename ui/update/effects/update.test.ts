import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { appStore, initialState } from "../../store";
import { setupCoreTests } from "../../testing/coreTests";
import { emit } from "../../testing/events";
import { failWith } from "../../testing/fakeCore";
import { checkForUpdate } from "./checkForUpdate";
import { downloadUpdate } from "./downloadUpdate";
import { runStartupUpdateCheck } from "./startupCheck";

const manifest = {
  version: "1.3.0",
  sha256: "AB".repeat(32),
  url: "https://updates.example/Tessaro_1.3.0.dmg",
};

const tests = setupCoreTests();
const own = globalThis as { __TESSARO_VERSION__?: unknown };

beforeEach(() => {
  own.__TESSARO_VERSION__ = "1.2.0";
});

afterEach(() => {
  delete own.__TESSARO_VERSION__;
});

describe("checkForUpdate", () => {
  it("answers the checked manifest of a newer version, with only the known members", async () => {
    tests.core.answerUnchecked("fetch_update_manifest", () => ({
      ...manifest,
      notes: "Faster",
      x: 1,
    }));
    expect(await checkForUpdate()).toEqual({ ...manifest, notes: "Faster" });
  });

  it.each([
    ["no manifest", null, "1.2.0"],
    ["the running version", { ...manifest, version: "1.2" }, "1.2.0"],
    ["an older version", { ...manifest, version: "1.9" }, "1.10"],
  ])("answers null for %s", async (_what, answer, running) => {
    own.__TESSARO_VERSION__ = running;
    tests.core.answerUnchecked("fetch_update_manifest", () => answer);
    expect(await checkForUpdate()).toBeNull();
  });

  it.each<[unknown, string]>([
    ["1.3.0", "Manifest is not an object"],
    [{ ...manifest, version: "1.2.3.4.5" }, "Manifest version is missing or malformed"],
    [{ ...manifest, version: "v1.3" }, "Manifest version is missing or malformed"],
    [{ ...manifest, sha256: "zz" }, "Manifest sha256 is missing or malformed"],
    [{ ...manifest, url: "http://updates.example/x.dmg" }, "Manifest url is missing or not https"],
    [{ ...manifest, notes: ["a"] }, "Manifest notes must be a string"],
    [{ ...manifest, pub_date: 2026 }, "Manifest pub_date must be a string"],
  ])("refuses %j with %s", async (answer, message) => {
    tests.core.answerUnchecked("fetch_update_manifest", () => answer);
    await expect(checkForUpdate()).rejects.toThrow(message);
  });

  it("passes the core's failure on", async () => {
    tests.core.handle(
      "fetch_update_manifest",
      failWith("Couldn't reach the update server: timeout"),
    );
    await expect(checkForUpdate()).rejects.toThrow("Couldn't reach the update server: timeout");
  });
});

describe("downloadUpdate", () => {
  it("reports progress, opens the verified image and stops listening", async () => {
    const seen: unknown[] = [];
    tests.core.handle("download_verified_dmg", () => {
      emit("update://progress", { downloaded: 10, total: 20 });
      emit("update://progress", { downloaded: 20, total: 20 });
      return "/home/u/Downloads/Tessaro_1.3.0.dmg";
    });
    tests.core.handle("open_downloaded_update", () => null);
    const path = await downloadUpdate(manifest, (p) => seen.push(p));
    expect(path).toBe("/home/u/Downloads/Tessaro_1.3.0.dmg");
    expect(seen).toEqual([
      { downloaded: 10, total: 20 },
      { downloaded: 20, total: 20 },
    ]);
    expect(tests.core.calls.map((c) => c.cmd)).toEqual([
      "download_verified_dmg",
      "open_downloaded_update",
    ]);
    expect(tests.core.calls[0]!.args).toEqual({
      url: manifest.url,
      expectedSha256: manifest.sha256,
      expectedVersion: manifest.version,
    });
    emit("update://progress", { downloaded: 1, total: 1 });
    expect(seen).toHaveLength(2);
  });

  it("stops listening when the download fails", async () => {
    const seen: unknown[] = [];
    tests.core.handle(
      "download_verified_dmg",
      failWith("Integrity check failed: downloaded file hash did not match manifest"),
    );
    await expect(downloadUpdate(manifest, (p) => seen.push(p))).rejects.toThrow(
      "Integrity check failed",
    );
    emit("update://progress", { downloaded: 1, total: 1 });
    expect(seen).toEqual([]);
    expect(tests.core.callsOf("open_downloaded_update")).toEqual([]);
  });

  it.each(["1.2.3.4.5", "v1.3", "1.3a", ""])(
    "refuses version %j before anything is sent",
    async (version) => {
      await expect(downloadUpdate({ ...manifest, version }, () => undefined)).rejects.toThrow(
        "Refusing to download: manifest version is malformed",
      );
      expect(tests.core.calls).toEqual([]);
    },
  );
});

describe("start-up update check", () => {
  beforeEach(() => {
    appStore.setState(initialState());
  });

  it("fails soft while the core has no update command", async () => {
    await runStartupUpdateCheck();
    expect(appStore.getState().updateCheckFailure).toBe("Unknown command: fetch_update_manifest");
    expect(appStore.getState().availableUpdate).toBeNull();
  });

  it("uses the fallback text for a failure without a message", async () => {
    tests.core.handle("fetch_update_manifest", failWith(""));
    await runStartupUpdateCheck();
    expect(appStore.getState().updateCheckFailure).toBe("Update check failed");
  });
});
