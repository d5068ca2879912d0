// A deterministic stand-in for the three language-model providers, served by the fake services.
// It reads each request as the provider would receive it (model, output limit, system and user
// text) and answers with material made of the real transcript lines of the user text (built in
// ../testing/modelAnswers.mjs, shared with the Vitest fake), in the provider's own answer format.
import { stepAnswer } from "../testing/modelAnswers.mjs";
import { startLoopbackJsonServer } from "./loopbackServer.mjs";
import { HOSTS } from "./services.mjs";

const GOOGLE_MODELS = ["gemini-3.1-pro-preview", "gemini-3-flash-preview"];

/**
 * @typedef {import("../testing/modelAnswers.mjs").AnswerStep | {status: number, error: string}}
 *   ModelStep
 * @typedef {{provider: "anthropic" | "openai" | "google", model: string, maxTokens: number,
 *   system: string, user: string}} ModelRequest
 */

/** The provider's answer carrying `text`. */
function providerAnswer(provider, text) {
  if (provider === "anthropic") return { content: [{ type: "text", text }] };
  if (provider === "openai")
    return { choices: [{ message: { role: "assistant", content: text } }] };
  return { candidates: [{ content: { parts: [{ text }] }, finishReason: "STOP" }] };
}

/** The request as the provider received it. @returns {ModelRequest} */
function readRequest(provider, request) {
  const body = request.json();
  if (provider === "anthropic") {
    return {
      provider,
      model: body.model,
      maxTokens: body.max_tokens,
      system: body.system,
      user: body.messages[0].content,
    };
  }
  if (provider === "openai") {
    return {
      provider,
      model: body.model,
      maxTokens: body.max_completion_tokens,
      system: body.messages[0].content,
      user: body.messages[1].content,
    };
  }
  const model = /\/models\/([^:]+):generateContent$/.exec(request.path)?.[1] ?? "";
  return {
    provider,
    model,
    maxTokens: body.generationConfig.maxOutputTokens,
    system: body.systemInstruction.parts.map((part) => part.text).join(""),
    user: body.contents[0].parts.map((part) => part.text).join(""),
  };
}

/**
 * Routes the three providers' endpoints of `services` to one fake model. Answers are queued with
 * `answer(...)`, one per request in order; the last one repeats. Every request is recorded.
 * @param {{route: (method: string, host: string, path: string, handler: any) => void}} services
 */
export function fakeModel(services) {
  /** @type {ModelStep[]} */
  let steps = [];
  let next = 0;
  /** @type {ModelRequest[]} */
  const requests = [];
  const handle = (provider) => (request) => {
    const received = readRequest(provider, request);
    requests.push(received);
    const step = steps[Math.min(next++, steps.length - 1)];
    if (step === undefined) return { status: 500, body: { error: "no answer queued" } };
    if (typeof step === "object" && "status" in step) {
      return { status: step.status, body: { error: { message: step.error } } };
    }
    return { status: 200, body: providerAnswer(provider, stepAnswer(received, step)) };
  };
  services.route("POST", HOSTS.anthropic, "/v1/messages", handle("anthropic"));
  services.route("POST", HOSTS.openai, "/v1/chat/completions", handle("openai"));
  for (const model of GOOGLE_MODELS) {
    services.route(
      "POST",
      HOSTS.google,
      `/v1beta/models/${model}:generateContent`,
      handle("google"),
    );
  }
  return {
    requests,
    /** Replaces the queued answers; counting starts again at the next request. */
    answer(/** @type {ModelStep[]} */ ...queued) {
      steps = queued;
      next = 0;
    },
  };
}

/**
 * An OpenAI-compatible chat server on this machine, as local model servers are: plain HTTP on
 * 127.0.0.1, `POST <prefix>/chat/completions`, answered by the same fake model from the
 * request's lines (`answer(...)` as above; by default every request gets the answer it asks
 * for). Every connection and request is recorded.
 */
export async function startLocalChatServer(prefix = "/v1") {
  /** @type {ModelStep[]} */
  let steps = ["auto"];
  let next = 0;
  /** @type {(ModelRequest & {path: string, authorization: string | undefined})[]} */
  const requests = [];
  const loopback = await startLoopbackJsonServer(({ method, path, headers, body }, send) => {
    if (method !== "POST" || path !== `${prefix}/chat/completions`) {
      send(404, { error: { message: `no route for ${method} ${path}` } });
      return;
    }
    const sent = JSON.parse(body.toString("utf8"));
    /** @type {ModelRequest} */
    const received = {
      provider: "openai",
      model: sent.model,
      maxTokens: sent.max_tokens,
      system: sent.messages[0].content,
      user: sent.messages[1].content,
    };
    requests.push({ ...received, path, authorization: headers.authorization });
    const step = steps[Math.min(next++, steps.length - 1)];
    if (step === undefined) return send(500, { error: "no answer queued" });
    if (typeof step === "object" && "status" in step) {
      return send(step.status, { error: { message: step.error } });
    }
    let content;
    try {
      content = stepAnswer(received, step);
    } catch (error) {
      return send(500, { error: { message: `fake model failed: ${error}` } });
    }
    return send(200, {
      object: "chat.completion",
      choices: [{ index: 0, message: { role: "assistant", content } }],
    });
  });
  return {
    port: loopback.port,
    url: `http://127.0.0.1:${loopback.port}${prefix}`,
    requests,
    connections: loopback.connections,
    answer(/** @type {ModelStep[]} */ ...queued) {
      steps = queued;
      next = 0;
    },
    close: loopback.close,
  };
}
