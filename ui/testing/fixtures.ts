// The repository's one folder of recorded service answers and conformance data, shared by the
// core's tests, these tests and the end-to-end tests.

import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

export const FIXTURES = fileURLToPath(new URL("../../tests/fixtures/", import.meta.url));

/** The text of the fixture at `name`, relative to the fixtures folder. */
export function fixture(name: string): string {
  return readFileSync(FIXTURES + name, "utf8");
}
