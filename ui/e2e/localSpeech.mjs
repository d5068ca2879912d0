// A speech server on this machine for end-to-end runs: plain HTTP on loopback, speaking the
// OpenAI audio API. It reads the multipart form it is sent and answers verbose_json whose words
// are those of a fixed text, spread over the length of the WAV it received.
import { startLoopbackJsonServer } from "./loopbackServer.mjs";

/**
 * The parts of a multipart/form-data body. @param {Buffer} body @param {string} boundary
 * @returns {{name: string, filename?: string, type?: string, data: Buffer}[]}
 */
export function formParts(body, boundary) {
  const delimiter = Buffer.from(`--${boundary}`);
  const parts = [];
  let at = body.indexOf(delimiter);
  while (at >= 0) {
    const start = at + delimiter.length;
    if (body.subarray(start, start + 2).toString() === "--") break;
    const next = body.indexOf(delimiter, start);
    if (next < 0) break;
    // "\r\n" after the delimiter, headers, an empty line, the data, "\r\n" before the next.
    const part = body.subarray(start + 2, next - 2);
    const split = part.indexOf("\r\n\r\n");
    const head = part.subarray(0, split).toString("utf8");
    const disposition = /name="([^"]*)"(?:; filename="([^"]*)")?/.exec(head) ?? [];
    const type = /^content-type: *(.*)$/im.exec(head)?.[1];
    parts.push({
      name: disposition[1] ?? "",
      ...(disposition[2] === undefined ? {} : { filename: disposition[2] }),
      ...(type === undefined ? {} : { type }),
      data: part.subarray(split + 4),
    });
    at = next;
  }
  return parts;
}

/**
 * Seconds of sound in a RIFF/WAVE file, from its "fmt " and "data" chunks; null when it is no
 * such file. @param {Buffer} wav
 */
export function wavSeconds(wav) {
  if (wav.toString("latin1", 0, 4) !== "RIFF" || wav.toString("latin1", 8, 12) !== "WAVE") {
    return null;
  }
  let byteRate = 0;
  for (let at = 12; at + 8 <= wav.length;) {
    const id = wav.toString("latin1", at, at + 4);
    const size = wav.readUInt32LE(at + 4);
    if (id === "fmt ") byteRate = wav.readUInt32LE(at + 16);
    if (id === "data") return byteRate > 0 ? size / byteRate : null;
    at += 8 + size + (size % 2);
  }
  return null;
}

/**
 * OpenAI's verbose_json for `sentences` spoken over `seconds`: one segment a sentence, each word
 * an equal share of the time. @param {string[]} sentences @param {number} seconds
 */
export function verboseAnswer(sentences, seconds) {
  const all = sentences.flatMap((s, i) => s.split(" ").map((word) => ({ word, sentence: i })));
  const share = seconds / all.length;
  const words = all.map(({ word }, i) => ({
    word,
    start: Number((i * share).toFixed(3)),
    end: Number(((i + 1) * share).toFixed(3)),
  }));
  let first = 0;
  const segments = sentences.map((text, id) => {
    const count = text.split(" ").length;
    const own = words.slice(first, first + count);
    first += count;
    return { id, start: own[0].start, end: own[own.length - 1].end, text: ` ${text}` };
  });
  return {
    task: "transcribe",
    language: "english",
    duration: seconds,
    text: sentences.join(" "),
    segments,
    words,
  };
}

/**
 * @param {string[]} sentences the fixed text every answer speaks
 * @param {string} [prefix]
 */
export async function startLocalSpeechServer(sentences, prefix = "/v1") {
  /** @type {{path: string, headers: import("node:http").IncomingHttpHeaders, parts: ReturnType<typeof formParts>, seconds: number | null}[]} */
  const requests = [];
  /** @type {Promise<void> | null} */
  let held = null;
  const loopback = await startLoopbackJsonServer(({ method, path, headers, body }, send) => {
    const boundary = /boundary=(.+)$/.exec(headers["content-type"] ?? "")?.[1];
    if (method !== "POST" || path !== `${prefix}/audio/transcriptions` || !boundary) {
      send(404, { error: { message: `no route for ${method} ${path}` } });
      return;
    }
    const parts = formParts(body, boundary);
    const file = parts.find((p) => p.name === "file");
    const seconds = file ? wavSeconds(file.data) : null;
    requests.push({ path, headers, parts, seconds });
    if (seconds === null) {
      send(400, { error: { message: "the file is not a WAV file" } });
      return;
    }
    const answer = verboseAnswer(sentences, seconds);
    if (held) held.then(() => send(200, answer));
    else send(200, answer);
  });
  return {
    port: loopback.port,
    url: `http://127.0.0.1:${loopback.port}${prefix}`,
    requests,
    connections: loopback.connections,
    /** Holds the answers back until the returned function is called. */
    hold() {
      let release = () => {};
      held = new Promise((resolve) => (release = () => resolve(undefined)));
      return () => {
        held = null;
        release();
      };
    },
    close: loopback.close,
  };
}
