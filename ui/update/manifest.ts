// Checks of an update manifest as the page receives it. Pure.

import type { UpdateManifest } from "../model/types";

const VERSION = /^\d+(\.\d+){0,3}$/;
const SHA256 = /^[0-9a-fA-F]{64}$/;

export function isWellFormedVersion(value: unknown): value is string {
  return typeof value === "string" && VERSION.test(value);
}

/** Keeps the five known members of a manifest, or throws with the first problem found. */
export function validateManifest(value: unknown): UpdateManifest {
  if (typeof value !== "object" || value === null || Array.isArray(value)) {
    throw new Error("Manifest is not an object");
  }
  const m = value as Record<string, unknown>;
  if (!isWellFormedVersion(m.version)) throw new Error("Manifest version is missing or malformed");
  if (typeof m.sha256 !== "string" || !SHA256.test(m.sha256)) {
    throw new Error("Manifest sha256 is missing or malformed");
  }
  if (typeof m.url !== "string" || !m.url.startsWith("https://")) {
    throw new Error("Manifest url is missing or not https");
  }
  if (m.notes !== undefined && typeof m.notes !== "string") {
    throw new Error("Manifest notes must be a string");
  }
  if (m.pub_date !== undefined && typeof m.pub_date !== "string") {
    throw new Error("Manifest pub_date must be a string");
  }
  const manifest: UpdateManifest = { version: m.version, sha256: m.sha256, url: m.url };
  if (m.notes !== undefined) manifest.notes = m.notes;
  if (m.pub_date !== undefined) manifest.pub_date = m.pub_date;
  return manifest;
}

// Groups may be as large as 64-bit numbers, beyond what a double holds exactly.
function versionPart(part: string | undefined): bigint {
  const digits = /^\d*/.exec(part ?? "")?.[0] ?? "";
  return digits === "" ? 0n : BigInt(digits);
}

export function isNewerVersion(a: string, b: string): boolean {
  const left = a.split(".");
  const right = b.split(".");
  const length = Math.max(left.length, right.length);
  for (let i = 0; i < length; i++) {
    const x = versionPart(left[i]);
    const y = versionPart(right[i]);
    if (x !== y) return x > y;
  }
  return false;
}
