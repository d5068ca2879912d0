// Long writers are generators that stop at their natural seams (after a clip, a cue, a line
// group), so one body serves callers that want the text at once and the page, which must give
// its event loop a turn whenever a slice of the work has run for its budget.

export type Steps<T> = Generator<void, T, undefined>;

/** Runs every step at once. */
export function runSteps<T>(steps: Steps<T>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/** Work between two turns of the page's event loop: well inside one frame at 60 Hz. */
export const SLICE_MS = 10;

/**
 * Runs the steps in slices of about `budgetMs`, calling `pause` between two slices. A step that
 * throws rejects the promise with its error.
 */
export async function runInSlices<T>(
  steps: Steps<T>,
  pause: () => Promise<void>,
  budgetMs = SLICE_MS,
  now: () => number = () => performance.now(),
): Promise<T> {
  let sliceStart = now();
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
    if (now() - sliceStart >= budgetMs) {
      await pause();
      sliceStart = now();
    }
  }
}
