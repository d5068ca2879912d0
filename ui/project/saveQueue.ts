// Orders the writes of each project file: one in flight at a time, in the order started, and
// waiting saves of the same file coalesced into the latest one. A slow answer can then never
// let an older state land after a newer one.

type Task<T> = () => Promise<T>;

interface Waiting {
  task: Task<unknown>;
  coalesce: boolean;
  settle: { resolve: (value: unknown) => void; reject: (reason: unknown) => void }[];
}

interface Lane {
  running: boolean;
  waiting: Waiting[];
}

export class SaveQueue {
  private readonly lanes = new Map<string, Lane>();

  /**
   * Runs `task` after every earlier task of the same key. With `coalesce`, a task that is still
   * waiting behind the running one is replaced by this one, and its callers get this one's
   * outcome: they asked for their state to be saved, and a later state covers it.
   */
  schedule<T>(key: string, task: Task<T>, coalesce = false): Promise<T> {
    let lane = this.lanes.get(key);
    if (!lane) {
      lane = { running: false, waiting: [] };
      this.lanes.set(key, lane);
    }
    return new Promise<T>((resolve, reject) => {
      const settle = { resolve: resolve as (value: unknown) => void, reject };
      const last = lane.waiting[lane.waiting.length - 1];
      if (coalesce && last?.coalesce) {
        last.task = task;
        last.settle.push(settle);
      } else {
        lane.waiting.push({ task, coalesce, settle: [settle] });
      }
      this.pump(key, lane);
    });
  }

  private pump(key: string, lane: Lane): void {
    if (lane.running) return;
    const next = lane.waiting.shift();
    if (!next) {
      this.lanes.delete(key);
      return;
    }
    lane.running = true;
    let started: Promise<unknown>;
    try {
      started = next.task();
    } catch (error) {
      started = Promise.reject(error);
    }
    started
      .then(
        (value) => next.settle.forEach((s) => s.resolve(value)),
        (reason) => next.settle.forEach((s) => s.reject(reason)),
      )
      .finally(() => {
        lane.running = false;
        this.pump(key, lane);
      });
  }
}
