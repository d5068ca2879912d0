// A fresh in-memory core behind the bridge for every test of a file.

import { afterEach, beforeEach } from "vitest";
import { resetTransport, setTransport } from "../bridge";
import { FakeCore, type FakeCoreOptions } from "./fakeCore";

export interface CoreTests {
  /** The core of the running test. */
  readonly core: FakeCore;
}

/**
 * Registers the set-up and tear-down: before each test a new core (after `prepare` gave it
 * the file's usual handlers) becomes the bridge's channel; after it the real channel returns.
 */
export function setupCoreTests(
  prepare?: (core: FakeCore) => void,
  options: FakeCoreOptions = {},
): CoreTests {
  let current: FakeCore | null = null;
  beforeEach(() => {
    current = new FakeCore(options);
    prepare?.(current);
    setTransport(current);
  });
  afterEach(() => {
    resetTransport();
    current = null;
  });
  return {
    get core() {
      if (!current) throw new Error("The core exists only while a test runs");
      return current;
    },
  };
}
