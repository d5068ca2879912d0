// Service keys in a real (throw-away) keyring, and model requests through fake providers on
// loopback: the page stores keys, learns only which exist, and gets answers without ever
// seeing a key.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { invoke, makeSandbox, startApp } from "./harness.mjs";
import { HOSTS, fixture, keyringWrapper, reply, startServices } from "./services.mjs";

const KEYS = {
  anthropic: `sk-ant-e2e-${randomBytes(12).toString("hex")}`,
  openai: `sk-proj-e2e-${randomBytes(12).toString("hex")}`,
};
const WRONG_KEY = `sk-wrong-${randomBytes(8).toString("hex")}`;

const PROVIDERS = {
  anthropic: {
    host: HOSTS.anthropic,
    path: "/v1/messages",
    label: "Anthropic",
    probe: { model: "claude-haiku-4-5-20251001", max_tokens: 1 },
    ok: fixture("providers/anthropic/message_200_text_end_turn.json"),
    unauthorized: fixture("providers/anthropic/error_401_authentication_error.CONSTRUCTED.json"),
    keyOf: (headers) => headers["x-api-key"],
  },
  openai: {
    host: HOSTS.openai,
    path: "/v1/chat/completions",
    label: "OpenAI",
    probe: { model: "gpt-5.4", max_completion_tokens: 10 },
    ok: fixture("providers/openai/chat_completion_200_default.json"),
    unauthorized: fixture("providers/openai/error_401_invalid_api_key.CONSTRUCTED.json"),
    keyOf: (headers) => headers.authorization?.replace(/^Bearer /, ""),
  },
};

describe("service keys in the keyring and generation through the providers", () => {
  let sandbox;
  let services;
  let app;
  // Every answer the page received, searched for keys at the end.
  const answers = [];
  const call = async (cmd, args) => {
    const answer = await invoke(app.driver, cmd, args);
    answers.push(answer);
    return answer;
  };

  before(async () => {
    sandbox = makeSandbox();
    services = await startServices(join(sandbox.root, "services"));
    // Like the real providers, the fakes accept only the key that was stored.
    for (const [name, provider] of Object.entries(PROVIDERS)) {
      services.route("POST", provider.host, provider.path, (request) =>
        provider.keyOf(request.headers) === KEYS[name]
          ? reply(200, provider.ok, { "content-type": "application/json" })()
          : reply(401, provider.unauthorized, { "content-type": "application/json" })(),
      );
    }
    app = await startApp(sandbox, services.env(), { wrapper: keyringWrapper(sandbox) });
  });

  after(async () => {
    await app?.stop();
    await services?.close();
    sandbox?.cleanup();
  });

  it("stores keys in the keyring and tells the page only which ones exist", async () => {
    const none = { anthropic: false, google: false, openai: false, assemblyai: false };
    assert.deepEqual(await call("get_api_key_status"), { ok: true, value: none });

    for (const name of Object.keys(KEYS)) {
      assert.deepEqual(await call("save_api_key", { provider: name, value: KEYS[name] }), {
        ok: true,
        value: null,
      });
    }
    assert.deepEqual(await call("get_api_key_status"), {
      ok: true,
      value: { anthropic: true, google: false, openai: true, assemblyai: false },
    });
    const store = JSON.parse(readFileSync(join(sandbox.appData, "state", "access.json"), "utf8"));
    assert.equal(store.has_keys, true);
  });

  it("reports a provider's refusal of a typed key with the status line and the provider's body", async () => {
    for (const [name, provider] of Object.entries(PROVIDERS)) {
      const refused = await call("test_api_key", { provider: name, key: WRONG_KEY });
      assert.deepEqual(refused, {
        ok: false,
        message: `${provider.label} error (401 Unauthorized): ${provider.unauthorized}`,
      });
      const [probe] = services.requestsTo(provider.host, provider.path).slice(-1);
      assert.equal(provider.keyOf(probe.headers), WRONG_KEY);
      const body = probe.json();
      assert.deepEqual(
        Object.fromEntries(Object.keys(provider.probe).map((k) => [k, body[k]])),
        provider.probe,
      );

      // The stored key passes the same probe.
      assert.deepEqual(await call("test_api_key", { provider: name, key: KEYS[name] }), {
        ok: true,
        value: null,
      });
    }
  });

  it("generates with the stored key and hands the page only the answer text", async () => {
    const anthropic = await call("ai_generate", {
      provider: "anthropic",
      modelId: "claude-sonnet-4-5",
      system: "You cut documentaries.",
      userMessage: "Pick a soundbite.",
      maxTokens: 2048,
    });
    assert.deepEqual(anthropic, {
      ok: true,
      value: "The weather in SF is currently **20°C** (68°F) and **Sunny**!",
    });
    const openai = await call("ai_generate", {
      provider: "openai",
      modelId: "gpt-5.4",
      system: "",
      userMessage: "Pick another.",
      maxTokens: 512,
    });
    assert.deepEqual(openai, { ok: true, value: "Hello! How can I assist you today?" });

    const toAnthropic = services.requestsTo(HOSTS.anthropic).at(-1);
    const toOpenai = services.requestsTo(HOSTS.openai).at(-1);
    assert.equal(toAnthropic.headers["x-api-key"], KEYS.anthropic);
    assert.equal(toAnthropic.headers["anthropic-version"], "2023-06-01");
    assert.equal(toAnthropic.headers.authorization, undefined);
    assert.equal(toAnthropic.headers["content-type"], "application/json");
    assert.deepEqual(toAnthropic.json(), {
      model: "claude-sonnet-4-5",
      system: "You cut documentaries.",
      messages: [{ role: "user", content: "Pick a soundbite." }],
      max_tokens: 2048,
    });

    assert.equal(toOpenai.headers.authorization, `Bearer ${KEYS.openai}`);
    assert.equal(toOpenai.headers["x-api-key"], undefined);
    assert.equal(toOpenai.headers["content-type"], "application/json");
    assert.deepEqual(toOpenai.json(), {
      model: "gpt-5.4",
      messages: [
        { role: "system", content: "" },
        { role: "user", content: "Pick another." },
      ],
      max_completion_tokens: 512,
    });
  });

  it("never lets a stored key reach the page", async () => {
    const page = await app.driver.executeScript(
      "return [document.documentElement.outerHTML, JSON.stringify(localStorage), JSON.stringify(sessionStorage)].join('\\n')",
    );
    const seen = page + JSON.stringify(answers);
    for (const key of Object.values(KEYS))
      assert.ok(!seen.includes(key), "a stored key reached the page");
    assert.ok(answers.length >= 8);
  });

  it("logs the refused key tests to the state folder without any key", async () => {
    const log = readFileSync(sandbox.logFile, "utf8");
    for (const provider of Object.values(PROVIDERS))
      assert.ok(log.includes(`[test_api_key] ${provider.label} error (401 Unauthorized)`));
    for (const key of [...Object.values(KEYS), WRONG_KEY])
      assert.ok(!log.includes(key), "a key reached the log");
  });
});
