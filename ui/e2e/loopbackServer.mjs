// Plain HTTP on 127.0.0.1 answering JSON, as the servers on the editor's own machine do: the
// plumbing the end-to-end stand-ins for them share.
import { createServer } from "node:http";

/**
 * @typedef {{method: string | undefined, path: string,
 *   headers: import("node:http").IncomingHttpHeaders, body: Buffer}} LoopbackRequest
 * @typedef {(status: number, body: unknown) => void} SendJson
 */

/**
 * Listens on a free port of 127.0.0.1 and hands `handle` each request once its body has all
 * arrived, with a `send` that answers it with `body` as JSON. The remote address of every
 * connection is recorded.
 * @param {(request: LoopbackRequest, send: SendJson) => void} handle
 */
export async function startLoopbackJsonServer(handle) {
  /** @type {{remoteAddress: string | undefined}[]} */
  const connections = [];
  const server = createServer((req, res) => {
    const chunks = [];
    req.on("data", (chunk) => chunks.push(chunk));
    req.on("end", () => {
      /** @type {SendJson} */
      const send = (status, body) => {
        const bytes = JSON.stringify(body);
        res.writeHead(status, {
          "content-type": "application/json",
          "content-length": Buffer.byteLength(bytes),
        });
        res.end(bytes);
      };
      const path = new URL(req.url ?? "/", "http://placeholder").pathname;
      handle({ method: req.method, path, headers: req.headers, body: Buffer.concat(chunks) }, send);
    });
  });
  server.on("connection", (socket) => connections.push({ remoteAddress: socket.remoteAddress }));
  await new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(undefined)));
  const { port } = /** @type {import("node:net").AddressInfo} */ (server.address());
  return {
    port,
    connections,
    /** @returns {Promise<void>} */
    close() {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(() => resolve(undefined)));
    },
  };
}
