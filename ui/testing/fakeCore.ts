// An in-memory stand-in for the core's file and registry commands, for tests and benchmarks.

import type { ArgsOf, CallBody, CommandName, ResultOf, Transport } from "../bridge";

export interface Call {
  cmd: string;
  args: Record<string, unknown>;
}

/** How a test answers one command: from its arguments, with a value or a promise of one. */
export type Handler<C extends CommandName> = (
  args: ArgsOf<C>,
) => ResultOf<C> | Promise<ResultOf<C>>;

/** An answer that fails with the core's `message`, for `answerInTurn` and `handle`. */
export function failWith(message: string): () => never {
  return () => {
    throw new Error(message);
  };
}

export interface FakeCoreOptions {
  /**
   * Holds answers back: each call's answer waits until `release` is called for it. Commands
   * still take effect in arrival order, as the core's command thread does.
   */
  manualAnswers?: boolean;
  /** Also answers calls over the scheme (`call`), as the shell does for the page it serves. */
  scheme?: boolean;
  /**
   * Answers `file_stamp` with a fingerprint of the file's text, and `last_write_stamp` with the
   * fingerprint of the text each write put in place.
   */
  stamps?: boolean;
}

/** A fingerprint that changes with the text (FNV-1a over its code units, and its length). */
function stampOfText(text: string): string {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193);
  return `${text.length}:${(hash >>> 0).toString(16)}`;
}

interface Pending {
  call: Call;
  settle: () => void;
}

type Loose = Record<string, unknown>;

const isLoose = (v: unknown): v is Loose =>
  typeof v === "object" && v !== null && !Array.isArray(v);

/** The core's summary of a project file's text, as `project_summary` answers it. */
function summaryOfText(text: string): unknown {
  if (text.trim() === "") return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    throw new Error(`The project file does not parse: ${(error as Error).message}`, {
      cause: error,
    });
  }
  if (!isLoose(value)) throw new Error("The project file does not hold a project");
  const str = (v: unknown) => (typeof v === "string" ? v : null);
  const count = (v: unknown) => (Array.isArray(v) ? v.length : null);
  const context = isLoose(value.context) ? value.context : {};
  const summary: Loose = {
    id: str(value.id),
    name: str(value.name),
    projectMode: str(value.projectMode),
    createdAt: str(value.createdAt),
    updatedAt: str(value.updatedAt),
    description:
      typeof context.description === "string" ? context.description.split("\n")[0] : null,
    transcripts: count(value.transcripts),
    narratives: count(value.narratives),
  };
  if (isLoose(value.settings) && "localOnly" in value.settings) {
    summary.localOnly = value.settings.localOnly;
  }
  return summary;
}

export class FakeCore implements Transport {
  readonly files = new Map<string, string>();
  private readonly lastWriteStamps = new Map<string, string>();
  readonly registry: string[] = [];
  readonly calls: Call[] = [];
  readonly pending: Pending[] = [];
  /** Roots of drives that are not plugged in: `volume_connected` is false below them. */
  readonly absentVolumes = new Set<string>();
  /** Paths whose reads or writes fail with the given message. */
  readonly failures = new Map<string, string>();
  private readonly handlers = new Map<string, (args: Record<string, unknown>) => unknown>();
  /** How many times the page asked the shell to close the window. */
  windowCloseRequests = 0;

  /** How many calls came over the scheme instead of the message channel. */
  schemeCalls = 0;
  call?: (cmd: string, args: Record<string, unknown>, body?: CallBody) => Promise<unknown>;

  constructor(private readonly options: FakeCoreOptions = {}) {
    if (options.scheme) {
      this.call = (cmd, args, body) => {
        this.schemeCalls += 1;
        return this.answer({ cmd, args: body ? { ...args, [body.name]: body.text } : args });
      };
    }
  }

  post(envelope: string): Promise<unknown> {
    const { cmd, args } = JSON.parse(envelope) as Call;
    return this.answer({ cmd, args });
  }

  private answer(call: Call): Promise<unknown> {
    this.calls.push(call);
    let outcome: { ok: true; value: unknown } | { ok: false; error: Error };
    try {
      outcome = { ok: true, value: this.execute(call) };
    } catch (error) {
      outcome = { ok: false, error: error as Error };
    }
    if (!this.options.manualAnswers) {
      return outcome.ok ? Promise.resolve(outcome.value) : Promise.reject(outcome.error);
    }
    return new Promise((resolve, reject) => {
      this.pending.push({
        call,
        settle: () => (outcome.ok ? resolve(outcome.value) : reject(outcome.error)),
      });
    });
  }

  /** Answers `cmd` with `handler` from now on, in place of the built-in files and registry. */
  handle<C extends CommandName>(cmd: C, handler: Handler<C>): this {
    this.handlers.set(cmd, handler as (args: Record<string, unknown>) => unknown);
    return this;
  }

  /** Answers the calls of `cmd` with `answers` one after the other; the last one stays. */
  answerInTurn<C extends CommandName>(cmd: C, ...answers: Handler<C>[]): this {
    if (answers.length === 0) throw new Error(`answerInTurn(${cmd}) needs an answer`);
    let next = 0;
    return this.handle(cmd, (args) => answers[Math.min(next++, answers.length - 1)]!(args));
  }

  /**
   * Answers `cmd` with a value its declaration does not promise, for tests of the page's own
   * checks of what the core answers.
   */
  answerUnchecked(cmd: CommandName, handler: (args: Record<string, unknown>) => unknown): this {
    this.handlers.set(cmd, handler);
    return this;
  }

  /** Drops the handler of `cmd`: the command is unknown again unless built in. */
  forget(cmd: CommandName): this {
    this.handlers.delete(cmd);
    return this;
  }

  closeWindow(): void {
    this.windowCloseRequests += 1;
  }

  /** Answers the held-back call at `index` of `pending`. */
  release(index = 0): void {
    const [entry] = this.pending.splice(index, 1);
    entry?.settle();
  }

  callsOf<C extends CommandName>(cmd: C): { cmd: C; args: ArgsOf<C> }[] {
    return this.calls.filter((c) => c.cmd === cmd) as { cmd: C; args: ArgsOf<C> }[];
  }

  private execute({ cmd, args }: Call): unknown {
    const custom = this.handlers.get(cmd);
    if (custom) return custom(args);
    const path = String(args.path ?? "");
    const failure = this.failures.get(path);
    switch (cmd) {
      case "read_text_file": {
        if (failure) throw new Error(failure);
        const text = this.files.get(path);
        if (text === undefined) throw new Error(`Path validation failed: ${path} does not exist`);
        return text;
      }
      case "project_summary": {
        if (failure) throw new Error(failure);
        const text = this.files.get(path);
        if (text === undefined) throw new Error(`Path validation failed: ${path} does not exist`);
        return summaryOfText(text);
      }
      case "write_text_file":
        this.lastWriteStamps.delete(path);
        if (failure) throw new Error(failure);
        this.files.set(path, String(args.contents));
        this.lastWriteStamps.set(path, stampOfText(String(args.contents)));
        return null;
      case "last_write_stamp":
        if (!this.options.stamps) throw new Error(`Unknown command: ${cmd}`);
        return this.lastWriteStamps.get(path) ?? null;
      case "file_stamp": {
        if (!this.options.stamps) throw new Error(`Unknown command: ${cmd}`);
        if (failure) throw new Error(failure);
        const text = this.files.get(path);
        if (text === undefined) throw new Error(`Path validation failed: ${path} does not exist`);
        return stampOfText(text);
      }
      case "copy_project_file": {
        if (!this.options.stamps) throw new Error(`Unknown command: ${cmd}`);
        const from = String(args.from);
        const to = String(args.to);
        const failure = this.failures.get(from) ?? this.failures.get(to);
        if (failure) throw new Error(failure);
        const text = this.files.get(from);
        if (text === undefined || stampOfText(text) !== args.stamp) {
          throw new Error("The file has changed since it was last written.");
        }
        this.lastWriteStamps.delete(to);
        this.files.set(to, text);
        return null;
      }
      case "delete_file":
        this.lastWriteStamps.delete(path);
        if (!this.files.delete(path)) throw new Error("Failed to delete file: not found");
        return null;
      case "list_directory":
        if (failure) throw new Error(failure);
        return [...this.files.keys()].filter(
          (p) => p.startsWith(path) && !p.slice(path.length).includes("/"),
        );
      case "volume_connected":
        return ![...this.absentVolumes].some((root) => path.startsWith(`${root}/`));
      case "registry_list":
        return [...this.registry];
      case "registry_add":
        if (!this.registry.includes(path)) this.registry.push(path);
        return null;
      case "registry_remove": {
        const at = this.registry.indexOf(path);
        if (at >= 0) this.registry.splice(at, 1);
        return null;
      }
      case "preview_ahead":
        // A cut made ahead changes nothing the page sees until it presses play.
        return null;
      case "take_outside_opens":
        // Nothing was opened from outside the application.
        return [];
      default:
        throw new Error(`Unknown command: ${cmd}`);
    }
  }
}

/** Lets every queued promise callback run. */
export async function settle(rounds = 20): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}
