import { describe, expect, it } from "vitest";
import { isNewerVersion, validateManifest } from "./manifest";

const good = { version: "1.2.3", sha256: "A".repeat(64), url: "https://updates.example/x.dmg" };

describe("validateManifest", () => {
  it("keeps only the known members", () => {
    expect(validateManifest({ ...good, notes: "n", pub_date: "d", extra: 1 })).toEqual({
      ...good,
      notes: "n",
      pub_date: "d",
    });
    expect(validateManifest(good)).toEqual(good);
  });

  it.each<[unknown, string]>([
    [[], "Manifest is not an object"],
    [null, "Manifest is not an object"],
    [{ ...good, version: "1.2.3.4.5" }, "Manifest version is missing or malformed"],
    [{ ...good, version: "v1.2" }, "Manifest version is missing or malformed"],
    [{ ...good, version: "1.2a" }, "Manifest version is missing or malformed"],
    [{ ...good, version: 1 }, "Manifest version is missing or malformed"],
    [{ ...good, sha256: "a".repeat(63) }, "Manifest sha256 is missing or malformed"],
    [{ ...good, sha256: "g".repeat(64) }, "Manifest sha256 is missing or malformed"],
    [{ ...good, url: "http://x/y.dmg" }, "Manifest url is missing or not https"],
    [{ ...good, notes: 3 }, "Manifest notes must be a string"],
    [{ ...good, pub_date: false }, "Manifest pub_date must be a string"],
  ])("refuses %j", (value, message) => {
    expect(() => validateManifest(value)).toThrow(message);
  });
});

describe("isNewerVersion", () => {
  it.each([
    ["1.10", "1.9", true],
    ["1.9", "1.10", false],
    ["1.2", "1.2.0", false],
    ["1.2.1", "1.2", true],
    ["2", "1.99.99", true],
    ["1.2beta", "1.1", true],
    ["x.1", "0.1", false],
    // Groups beyond what a double holds exactly still compare.
    ["18446744073709551615", "18446744073709551614", true],
    ["1.18446744073709551614", "1.18446744073709551615", false],
  ])("%s newer than %s: %s", (a, b, newer) => {
    expect(isNewerVersion(a, b)).toBe(newer);
  });
});
