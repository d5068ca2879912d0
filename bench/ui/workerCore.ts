// A stand-in core on another thread: like the real one, it receives a copy of each envelope,
// parses it away from the page's thread and answers asynchronously.

import { Worker } from "node:worker_threads";
import type { Transport } from "../../ui/bridge";

const WORKER = `
const { parentPort } = require("node:worker_threads");
const files = new Map();
parentPort.on("message", ({ id, envelope, seed }) => {
  if (seed) { files.set(seed.path, seed.text); parentPort.postMessage({ id, ok: true, value: null }); return; }
  try {
    const { cmd, args } = JSON.parse(envelope);
    let value = null;
    if (cmd === "read_text_file") {
      if (!files.has(args.path)) throw new Error("Failed to read file: not found");
      value = files.get(args.path);
    } else if (cmd === "write_text_file") {
      files.set(args.path, args.contents);
    } else if (cmd === "check_text") {
      value = files.get(args.path) === args.expected;
    } else {
      throw new Error("Unknown command: " + cmd);
    }
    parentPort.postMessage({ id, ok: true, value });
  } catch (error) {
    parentPort.postMessage({ id, ok: false, error: String(error && error.message) });
  }
});
`;

export class WorkerCore implements Transport {
  private readonly worker = new Worker(WORKER, { eval: true });
  private readonly waiting = new Map<
    number,
    (reply: { ok: boolean; value?: unknown; error?: string }) => void
  >();
  private next = 0;
  readonly counts = new Map<string, number>();

  closeWindow(): void {
    throw new Error("The benchmark's core has no window");
  }

  constructor() {
    this.worker.on(
      "message",
      (reply: { id: number; ok: boolean; value?: unknown; error?: string }) => {
        this.waiting.get(reply.id)?.(reply);
        this.waiting.delete(reply.id);
      },
    );
  }

  private send(message: Record<string, unknown>): Promise<unknown> {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, (reply) =>
        reply.ok ? resolve(reply.value) : reject(new Error(reply.error)),
      );
      this.worker.postMessage({ id, ...message });
    });
  }

  post(envelope: string): Promise<unknown> {
    const cmd = /^\{"cmd":"([a-z_]+)"/.exec(envelope.slice(0, 64))?.[1] ?? "?";
    this.counts.set(cmd, (this.counts.get(cmd) ?? 0) + 1);
    return this.send({ envelope });
  }

  seed(path: string, text: string): Promise<unknown> {
    return this.send({ seed: { path, text } });
  }

  /** Whether the file holds exactly `expected` (compared on the core's thread). */
  holds(path: string, expected: string): Promise<unknown> {
    return this.send({
      envelope: JSON.stringify({ cmd: "check_text", args: { path, expected } }),
    });
  }

  close(): Promise<number> {
    return this.worker.terminate();
  }
}
