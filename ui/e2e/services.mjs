// Fake outside services for end-to-end runs: one HTTPS server on loopback that answers for the
// production host names with a certificate of a throw-away authority, records every request and
// answers per route. The app keeps using the real host names; test builds only change where it
// connects (TESSARO_TEST_CONNECT_TO) and which authority it trusts (TESSARO_TEST_CA_FILE).
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { openProjectFile, rereadKeyStatus, saveApiKey } from "./views-helpers.mjs";

export const HOSTS = {
  anthropic: "api.anthropic.com",
  openai: "api.openai.com",
  google: "generativelanguage.googleapis.com",
  assemblyai: "api.assemblyai.com",
  assemblyaiUpload: "cdn.assemblyai.com",
  update: "updates.corvale.com",
};

// The repository's one fixtures folder, shared with the core's tests and Vitest.
const FIXTURES = new URL("../../tests/fixtures/", import.meta.url).pathname;

export function fixture(name) {
  return readFileSync(join(FIXTURES, name), "utf8");
}

// A certificate authority and one server certificate naming every service host.
function makeCertificates(folder) {
  mkdirSync(folder, { recursive: true });
  const file = (name) => join(folder, name);
  const names = Object.values(HOSTS)
    .map((host) => `DNS:${host}`)
    .join(",");
  writeFileSync(
    file("server.ext"),
    `[ext]\nsubjectAltName=${names}\nbasicConstraints=CA:FALSE\n` +
      "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n",
  );
  const ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"];
  const openssl = (args) => execFileSync("openssl", args, { stdio: ["ignore", "ignore", "pipe"] });
  openssl(
    ["req", "-x509", ...ec, "-keyout", file("ca.key"), "-out", file("ca.pem"), "-days", "2"]
      .concat(["-subj", "/CN=Tessaro e2e test CA", "-addext", "basicConstraints=critical,CA:TRUE"])
      .concat(["-addext", "keyUsage=critical,keyCertSign,cRLSign"]),
  );
  openssl(
    ["req", "-new", ...ec, "-keyout", file("server.key"), "-out", file("server.csr")].concat([
      "-subj",
      "/CN=tessaro-e2e-services",
    ]),
  );
  openssl(
    ["x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey", file("ca.key")]
      .concat(["-CAcreateserial", "-days", "2", "-out", file("server.pem")])
      .concat(["-extfile", file("server.ext"), "-extensions", "ext"]),
  );
  return { ca: file("ca.pem"), key: file("server.key"), cert: file("server.pem") };
}

// A handler answering the same reply every time. A body that is not a string or a buffer is
// sent as JSON.
/**
 * @param {number} status
 * @param {unknown} [body]
 * @param {Record<string, string>} [headers]
 * @returns {(request?: unknown, res?: unknown) => {status: number, body: unknown, headers: Record<string, string>}}
 */
export function reply(status, body = "", headers = {}) {
  return () => ({ status, body, headers });
}

// A handler that takes the head of a request and then neither reads its body nor answers, so
// that an upload to it stalls once the connection's buffers are full.
export function stall() {
  const handler = () => new Promise(() => {});
  handler.stalls = true;
  return handler;
}

// A handler answering the given handlers one call after the other, the last one for good.
export function sequence(...handlers) {
  let next = 0;
  return (request, res) => handlers[Math.min(next++, handlers.length - 1)](request, res);
}

function send(res, { status = 200, body = "", headers = {} }) {
  const isRaw = typeof body === "string" || Buffer.isBuffer(body);
  const bytes = isRaw ? body : JSON.stringify(body);
  const type = isRaw ? "text/plain" : "application/json";
  res.writeHead(status, {
    "content-type": type,
    "content-length": Buffer.byteLength(bytes),
    ...headers,
  });
  res.end(bytes);
}

// Starts the services in `folder` (certificates are made there). Routes are "METHOD host/path"
// (query not included); a handler gets the recorded request and the response and answers a
// reply {status, body, headers}, or nothing when it wrote the response itself.
export async function startServices(folder) {
  const tls = makeCertificates(folder);
  const routes = new Map();
  const requests = [];
  const server = createServer(
    { key: readFileSync(tls.key), cert: readFileSync(tls.cert) },
    (req, res) => {
      const head = { method: req.method, host: (req.headers.host ?? "").replace(/:\d+$/, "") };
      const path = new URL(req.url, "https://placeholder").pathname;
      if (routes.get(`${head.method} ${head.host}${path}`)?.stalls) {
        requests.push({ ...head, path, headers: req.headers, body: Buffer.alloc(0) });
        req.pause();
        return;
      }
      const chunks = [];
      req.on("data", (chunk) => chunks.push(chunk));
      req.on("end", async () => {
        const url = new URL(req.url, "https://placeholder");
        const request = {
          method: req.method,
          host: (req.headers.host ?? "").replace(/:\d+$/, ""),
          path: url.pathname,
          query: url.search,
          headers: req.headers,
          body: Buffer.concat(chunks),
          json() {
            return JSON.parse(this.body.toString("utf8"));
          },
        };
        requests.push(request);
        const handler = routes.get(`${request.method} ${request.host}${request.path}`);
        if (!handler) {
          send(res, {
            status: 404,
            body: `no fake route for ${request.method} ${request.host}${request.path}`,
          });
          return;
        }
        try {
          const answer = await handler(request, res);
          if (answer) send(res, answer);
        } catch (error) {
          send(res, { status: 500, body: `fake service failed: ${error}` });
        }
      });
    },
  );
  await new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(undefined)));
  const { port } = /** @type {import("node:net").AddressInfo} */ (server.address());
  return {
    port,
    requests,
    caFile: tls.ca,
    route(method, host, path, handler) {
      routes.set(`${method} ${host}${path}`, handler);
    },
    requestsTo(host, path) {
      return requests.filter((r) => r.host === host && (path === undefined || r.path === path));
    },
    // The environment that sends every service host of the app to this server.
    env() {
      return {
        TESSARO_TEST_CONNECT_TO: Object.values(HOSTS)
          .map((host) => `${host}:443:127.0.0.1:${port}`)
          .join(","),
        TESSARO_TEST_CA_FILE: tls.ca,
      };
    },
    async close() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// The argv prefix for startApp that runs WebKitWebDriver, and with it the app, in a D-Bus
// session of its own with an unlocked GNOME Keyring that lives in the sandbox's data folder.
export function keyringWrapper(sandbox) {
  return [
    "env",
    `XDG_RUNTIME_DIR=${join(sandbox.root, "run")}`,
    "sh",
    new URL("../../tests/support/in_keyring_session.sh", import.meta.url).pathname,
  ];
}

/**
 * Starts the app against `services` with the sandbox's own key ring, stores `keys` (provider →
 * key) through the core, opens the project file at `path` (listed as `name`), waits for `opened`
 * to find the view it opens into, and lets the views read the stored keys' status. The app is
 * stopped again when any of that fails.
 * @param {unknown} sandbox
 * @param {{env: () => Record<string, string>}} services
 * @param {{keys: Record<string, string>, path: string, name: string,
 *   opened: (driver: import("selenium-webdriver").WebDriver) => Promise<unknown>}} start
 */
export async function startWithKeys(sandbox, services, { keys, path, name, opened }) {
  const app = await startApp(sandbox, services.env(), { wrapper: keyringWrapper(sandbox) });
  try {
    for (const [provider, value] of Object.entries(keys))
      await saveApiKey(app.driver, provider, value);
    await openProjectFile(app.driver, sandbox, path, name);
    await opened(app.driver);
    await rereadKeyStatus(app.driver);
    return app;
  } catch (error) {
    await app.stop();
    throw error;
  }
}
