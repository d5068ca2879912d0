// The set-up every view test shares: a fresh in-memory core and store per test, the view
// rendered with a user to drive it, and everything undone after the test.

import { act, cleanup, render, type RenderResult } from "@testing-library/react";
import userEvent, { type UserEvent } from "@testing-library/user-event";
import type { ReactElement } from "react";
import { afterEach, beforeEach, vi } from "vitest";
import { appStore, initialState, type AppState } from "../store";
import { setupCoreTests, type CoreTests } from "./coreTests";
import { emit } from "./events";
import type { FakeCore } from "./fakeCore";

export interface ViewTestOptions {
  /** The store of each test: the initial state with these fields. */
  state?: () => Partial<AppState>;
  /** Handlers every test of the file starts with; a test may replace them. */
  core?: (core: FakeCore) => void;
}

/** Registers the per-test set-up and tear-down of a view test file. */
export function setupViewTests(options: ViewTestOptions = {}): CoreTests {
  // Many clicks in a simulated page: slow on a busy machine, not a hang.
  vi.setConfig({ testTimeout: 30000 });
  const tests = setupCoreTests(options.core);
  beforeEach(() => {
    appStore.setState({ ...initialState(), ...options.state?.() });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });
  return tests;
}

export interface RenderedView extends RenderResult {
  user: UserEvent;
  /** Delivers a core event to the page inside React's act. */
  emit(name: string, payload: unknown): void;
  /** Moves the fake timers forward by `ms` (with `fakeTimers`), running those that come due. */
  advanceTime(ms: number): void;
}

export interface RenderViewOptions {
  /** Timers that move with real time and can be moved ahead with `advanceTime`. */
  fakeTimers?: boolean;
}

export function renderView(ui: ReactElement, options: RenderViewOptions = {}): RenderedView {
  if (options.fakeTimers) vi.useFakeTimers({ shouldAdvanceTime: true });
  const user = userEvent.setup(options.fakeTimers ? { advanceTimers: vi.advanceTimersByTime } : {});
  return {
    ...render(ui),
    user,
    emit: (name, payload) => act(() => emit(name, payload)),
    advanceTime: (ms) => {
      if (!options.fakeTimers) throw new Error("advanceTime needs renderView(…, { fakeTimers })");
      act(() => {
        vi.advanceTimersByTime(ms);
      });
    },
  };
}
