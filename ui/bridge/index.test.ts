import { afterEach, describe, expect, it, vi } from "vitest";
import { encodeText } from "../model/encodedText";
import {
  closeMainWindow,
  encodeEnvelope,
  invoke,
  LARGE_TEXT_CHARS,
  listen,
  NO_CORE_MESSAGE,
  resetTransport,
  schemePlan,
  setTransport,
  type CallBody,
} from "./index";

type WebkitGlobal = { webkit?: unknown };

afterEach(() => {
  resetTransport();
  delete (globalThis as WebkitGlobal).webkit;
  vi.restoreAllMocks();
});

describe("invoke", () => {
  it("posts the {cmd, args} envelope to the tessaro handler and resolves with its value", async () => {
    const postMessage = vi.fn(async () => ["/a.tessaro"]);
    (globalThis as WebkitGlobal).webkit = { messageHandlers: { tessaro: { postMessage } } };
    await expect(invoke("registry_list")).resolves.toEqual(["/a.tessaro"]);
    await invoke("read_text_file", { path: "/ä b" });
    expect(postMessage.mock.calls.map((c) => JSON.parse((c as unknown as [string])[0]))).toEqual([
      { cmd: "registry_list", args: {} },
      { cmd: "read_text_file", args: { path: "/ä b" } },
    ]);
  });

  it("splices pre-encoded text into the envelope exactly as JSON.stringify would write it", async () => {
    const text = 'Zürich "quoted"\n\\ \u0000 \u2028';
    expect(encodeEnvelope("write_text_file", { path: "/p", contents: encodeText(text) })).toBe(
      JSON.stringify({ cmd: "write_text_file", args: { path: "/p", contents: text } }),
    );
    expect(
      encodeEnvelope("pick_open", { opts: { multiple: true, skip: undefined }, gone: undefined }),
    ).toBe(JSON.stringify({ cmd: "pick_open", args: { opts: { multiple: true } } }));
    const posted: string[] = [];
    setTransport({ post: async (envelope) => posted.push(envelope), closeWindow: () => {} });
    await invoke("write_text_file", { path: "/p", contents: encodeText("x") });
    expect(JSON.parse(posted[0]!)).toEqual({
      cmd: "write_text_file",
      args: { path: "/p", contents: "x" },
    });
  });

  it("rejects with an Error carrying exactly the core's message", async () => {
    const reasons: unknown[] = [
      new Error("Failed to read file: x"),
      "Access denied",
      { message: "m" },
    ];
    setTransport({ post: () => Promise.reject(reasons.shift()), closeWindow: () => {} });
    for (const expected of ["Failed to read file: x", "Access denied", "m"]) {
      const error = await invoke("registry_list").catch((e: unknown) => e);
      expect(error).toBeInstanceOf(Error);
      expect((error as Error).message).toBe(expected);
    }
  });

  it("rejects clearly when the page does not run inside the application", async () => {
    await expect(invoke("get_api_key_status")).rejects.toThrow(NO_CORE_MESSAGE);
    (globalThis as WebkitGlobal).webkit = { messageHandlers: {} };
    await expect(invoke("get_api_key_status")).rejects.toThrow(NO_CORE_MESSAGE);
  });
});

describe("closeMainWindow", () => {
  it("asks the shell's window channel, not the command channel, to close", () => {
    const tessaro = vi.fn();
    const tessaroWindow = vi.fn();
    (globalThis as WebkitGlobal).webkit = {
      messageHandlers: { tessaro: { postMessage: tessaro } },
    };
    expect(() => closeMainWindow()).toThrow(NO_CORE_MESSAGE);
    (globalThis as WebkitGlobal).webkit = {
      messageHandlers: {
        tessaro: { postMessage: tessaro },
        tessaroWindow: { postMessage: tessaroWindow },
      },
    };
    closeMainWindow();
    expect(tessaroWindow.mock.calls).toEqual([["close"]]);
    expect(tessaro).not.toHaveBeenCalled();
  });
});

describe("events", () => {
  it("delivers events by name to subscribers until they unsubscribe", () => {
    const seen: unknown[] = [];
    const stop = listen<{ downloaded: number }>("update://progress", (p) =>
      seen.push(p.downloaded),
    );
    const other = vi.fn();
    const stopOther = listen("something-else", other);
    globalThis.__tessaro_event__?.("update://progress", { downloaded: 5, total: 10 });
    stop();
    globalThis.__tessaro_event__?.("update://progress", { downloaded: 6, total: 10 });
    stopOther();
    expect(seen).toEqual([5]);
    expect(other).not.toHaveBeenCalled();
  });

  it("keeps delivering to the others when one handler throws", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const seen: unknown[] = [];
    const a = listen("e", () => {
      throw new Error("bad handler");
    });
    const b = listen("e", (p) => seen.push(p));
    globalThis.__tessaro_event__?.("e", 1);
    a();
    b();
    expect(seen).toEqual([1]);
  });
});

describe("invoke over the scheme", () => {
  function recording() {
    const posted: string[] = [];
    const called: { cmd: string; args: Record<string, unknown>; body?: CallBody }[] = [];
    setTransport({
      post: async (envelope) => {
        posted.push(envelope);
        return "posted";
      },
      call: async (cmd, args, body) => {
        called.push({ cmd, args, body });
        return "called";
      },
      closeWindow: () => undefined,
    });
    return { posted, called };
  }

  it("sends reads and large texts over the scheme, everything else over the channel", async () => {
    const { posted, called } = recording();
    const large = "ü".repeat(LARGE_TEXT_CHARS);
    expect(await invoke("read_text_file", { path: "/p" })).toBe("called");
    expect(await invoke("write_text_file", { path: "/p", contents: encodeText(large) })).toBe(
      "called",
    );
    expect(await invoke("write_binary_file_base64", { path: "/s.png", dataBase64: large })).toBe(
      "called",
    );
    expect(await invoke("write_text_file", { path: "/p", contents: "small" })).toBe("posted");
    expect(await invoke("registry_list")).toBe("posted");
    expect(called).toEqual([
      { cmd: "read_text_file", args: { path: "/p" }, body: undefined },
      { cmd: "write_text_file", args: { path: "/p" }, body: { name: "contents", text: large } },
      {
        cmd: "write_binary_file_base64",
        args: { path: "/s.png" },
        body: { name: "dataBase64", text: large },
      },
    ]);
    expect(posted.map((e) => (JSON.parse(e) as { cmd: string }).cmd)).toEqual([
      "write_text_file",
      "registry_list",
    ]);
  });

  it("turns the scheme's refusal into the same Error as the channel's", async () => {
    setTransport({
      post: () => Promise.reject(new Error("unused")),
      call: () => Promise.reject(new Error("Failed to read file: Permission denied")),
      closeWindow: () => undefined,
    });
    await expect(invoke("read_text_file", { path: "/p" })).rejects.toThrow(
      "Failed to read file: Permission denied",
    );
  });

  it("keeps the channel when two texts are large", () => {
    const large = "x".repeat(LARGE_TEXT_CHARS);
    expect(schemePlan("ai_generate", { system: large, userMessage: large })).toBeNull();
    expect(schemePlan("ai_generate", { system: "s", userMessage: large })).toEqual({
      args: { system: "s" },
      body: { name: "userMessage", text: large },
    });
  });
});
