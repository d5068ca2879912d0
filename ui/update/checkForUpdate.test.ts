import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetTransport, setTransport } from "../bridge";
import { FakeCore } from "../testing/fakeCore";
import { checkForUpdate } from "./checkForUpdate";
import { downloadUpdate } from "./downloadUpdate";

const manifest = {
  version: "1.3.0",
  sha256: "AB".repeat(32),
  url: "https://updates.example/Tessaro_1.3.0.dmg",
};

let core: FakeCore;
const own = globalThis as { __TESSARO_VERSION__?: unknown };

beforeEach(() => {
  core = new FakeCore();
  setTransport(core);
  own.__TESSARO_VERSION__ = "1.2.0";
});

afterEach(() => {
  resetTransport();
  delete own.__TESSARO_VERSION__;
});

describe("checkForUpdate", () => {
  it("answers the checked manifest of a newer version, with only the known members", async () => {
    core.handlers.set("fetch_update_manifest", () => ({ ...manifest, notes: "Faster", x: 1 }));
    expect(await checkForUpdate()).toEqual({ ...manifest, notes: "Faster" });
  });

  it.each([
    ["no manifest", null, "1.2.0"],
    ["the running version", { ...manifest, version: "1.2" }, "1.2.0"],
    ["an older version", { ...manifest, version: "1.9" }, "1.10"],
  ])("answers null for %s", async (_what, answer, running) => {
    own.__TESSARO_VERSION__ = running;
    core.handlers.set("fetch_update_manifest", () => answer);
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
    core.handlers.set("fetch_update_manifest", () => answer);
    await expect(checkForUpdate()).rejects.toThrow(message);
  });

  it("passes the core's failure on", async () => {
    core.handlers.set("fetch_update_manifest", () => {
      throw new Error("Couldn't reach the update server: timeout");
    });
    await expect(checkForUpdate()).rejects.toThrow("Couldn't reach the update server: timeout");
  });
});

describe("downloadUpdate", () => {
  it("reports progress, opens the verified image and stops listening", async () => {
    const seen: unknown[] = [];
    core.handlers.set("download_verified_dmg", () => {
      globalThis.__tessaro_event__?.("update://progress", { downloaded: 10, total: 20 });
      globalThis.__tessaro_event__?.("update://progress", { downloaded: 20, total: 20 });
      return "/home/u/Downloads/Tessaro_1.3.0.dmg";
    });
    core.handlers.set("open_downloaded_update", () => null);
    const path = await downloadUpdate(manifest, (p) => seen.push(p));
    expect(path).toBe("/home/u/Downloads/Tessaro_1.3.0.dmg");
    expect(seen).toEqual([
      { downloaded: 10, total: 20 },
      { downloaded: 20, total: 20 },
    ]);
    expect(core.calls.map((c) => c.cmd)).toEqual([
      "download_verified_dmg",
      "open_downloaded_update",
    ]);
    expect(core.calls[0]!.args).toEqual({
      url: manifest.url,
      expectedSha256: manifest.sha256,
      expectedVersion: manifest.version,
    });
    globalThis.__tessaro_event__?.("update://progress", { downloaded: 1, total: 1 });
    expect(seen).toHaveLength(2);
  });

  it("stops listening when the download fails", async () => {
    const seen: unknown[] = [];
    core.handlers.set("download_verified_dmg", () => {
      throw new Error("Integrity check failed: downloaded file hash did not match manifest");
    });
    await expect(downloadUpdate(manifest, (p) => seen.push(p))).rejects.toThrow(
      "Integrity check failed",
    );
    globalThis.__tessaro_event__?.("update://progress", { downloaded: 1, total: 1 });
    expect(seen).toEqual([]);
    expect(core.callsOf("open_downloaded_update")).toEqual([]);
  });

  it.each(["1.2.3.4.5", "v1.3", "1.3a", ""])(
    "refuses version %j before anything is sent",
    async (version) => {
      await expect(downloadUpdate({ ...manifest, version }, () => undefined)).rejects.toThrow(
        "Refusing to download: manifest version is malformed",
      );
      expect(core.calls).toEqual([]);
    },
  );
});
