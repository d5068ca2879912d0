// Work an editor waits for (a save, the preparation of the first save after opening) goes
// before work that only finishes drawing what is not in view yet, such as the rest of a long
// list. Both share the page's one thread: a list of thousands of rows drawn a batch after each
// frame would otherwise give a save's small steps one turn per batch, and the first save after
// opening a long project would wait until the whole list was drawn.

let running = 0;
const waiting = new Set<() => void>();

function wakeWaiting(): void {
  const woken = [...waiting];
  waiting.clear();
  for (const then of woken) then();
}

/** Marks urgent work as running until the returned function is called (later calls do nothing). */
export function beginUrgentWork(): () => void {
  running += 1;
  let ended = false;
  return () => {
    if (ended) return;
    ended = true;
    running -= 1;
    if (running === 0) wakeWaiting();
  };
}

/** Runs `work` as urgent work until the promise it gives settles. */
export async function urgently<T>(work: () => Promise<T>): Promise<T> {
  const end = beginUrgentWork();
  try {
    return await work();
  } finally {
    end();
  }
}

/**
 * Calls `then` once no urgent work runs: at once when none does, and after `atMostMs` in any
 * case, so deferred drawing still progresses while a save hangs. Returns a cancel function.
 */
export function afterUrgentWork(then: () => void, atMostMs: number): () => void {
  if (running === 0) {
    then();
    return () => {};
  }
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    clearTimeout(timer);
    waiting.delete(once);
    then();
  };
  const timer = setTimeout(once, atMostMs);
  waiting.add(once);
  return () => {
    done = true;
    clearTimeout(timer);
    waiting.delete(once);
  };
}
