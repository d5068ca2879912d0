// Drives the real application through WebKitWebDriver: a throw-away HOME per test, the app
// started with --automation (test builds only), commands called through the page's own channel.
import { spawn } from "node:child_process";
import {
  mkdtempSync,
  mkdirSync,
  rmSync,
  writeFileSync,
  appendFileSync,
  existsSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  realpathSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Capabilities, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";

export const APP =
  process.env.TESSARO_APP ?? new URL("../../build/dev/tessaro", import.meta.url).pathname;
export const START_URL = "tessaro://localhost/";

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = /** @type {import("node:net").AddressInfo} */ (server.address());
      server.close(() => resolve(port));
    });
  });
}

async function waitForPort(port, deadlineMs) {
  const { connect } = await import("node:net");
  const until = Date.now() + deadlineMs;
  while (Date.now() < until) {
    const ok = await new Promise((resolve) => {
      const socket = connect(port, "127.0.0.1", () => {
        socket.end();
        resolve(true);
      });
      socket.on("error", () => resolve(false));
    });
    if (ok) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`WebKitWebDriver did not listen on port ${port}`);
}

// A throw-away home with the XDG folders inside it.
export function makeSandbox() {
  const root = mkdtempSync(join(tmpdir(), "tessaro-e2e-"));
  const home = join(root, "home");
  const dataHome = join(home, ".local", "share");
  for (const dir of [
    home,
    dataHome,
    join(home, ".config"),
    join(home, ".cache"),
    join(home, "Documents"),
  ]) {
    mkdirSync(dir, { recursive: true });
  }
  return {
    root,
    home,
    dataHome,
    appData: join(dataHome, "com.tessaro.editor"),
    logFile: join(home, ".local", "state", "com.tessaro.editor", "logs", "tessaro.log"),
    openerLog: join(root, "opened.txt"),
    dialogScript: join(root, "dialogs.jsonl"),
    dialogLog: join(root, "dialog-requests.jsonl"),
    // The web process may still be writing its caches for a moment after the app ended.
    cleanup: () => rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }),
  };
}

// Queues the next answer of a native dialog: {paths: [...]}, {cancel: true} or {close: true}.
export function scriptDialog(sandbox, answer) {
  appendFileSync(sandbox.dialogScript, JSON.stringify(answer) + "\n");
}

export function dialogRequests(sandbox) {
  if (!existsSync(sandbox.dialogLog)) return [];
  return readFileSync(sandbox.dialogLog, "utf8")
    .trim()
    .split("\n")
    .filter(Boolean)
    .map((l) => JSON.parse(l));
}

export function openedUris(sandbox) {
  if (!existsSync(sandbox.openerLog)) return [];
  return readFileSync(sandbox.openerLog, "utf8").trim().split("\n").filter(Boolean);
}

// Grants paths before start by writing the store file the way the app writes it.
export function writeGrantStore(sandbox, store) {
  mkdirSync(join(sandbox.appData, "state"), { recursive: true });
  const full = {
    projects: [],
    trees: [],
    shallow: [],
    files: [],
    stems: [],
    read_only: [],
    read_only_stems: [],
    has_keys: false,
    version: 3,
    ...store,
  };
  writeFileSync(join(sandbox.appData, "state", "access.json"), JSON.stringify(full, null, 2));
}

const CLOSED_SERVICE_ROUTES = [
  "updates.corvale.com",
  "api.anthropic.com",
  "api.openai.com",
  "generativelanguage.googleapis.com",
  "api.assemblyai.com",
  "cdn.assemblyai.com",
]
  .map((host) => `${host}:443:127.0.0.1:1`)
  .join(",");

// `wrapper` is an argv prefix that WebKitWebDriver (and so the app, which inherits the driver's
// environment) runs under, e.g. a throw-away keyring session; `args` follow --automation on the
// application's command line. By default a private D-Bus session,
// so that no bus daemon started for the app outlives the test. The whole process group it starts
// is ended with the app.
export async function startApp(
  sandbox,
  extraEnv = {},
  { wrapper = ["dbus-run-session", "--"], args = [] } = {},
) {
  writeFileSync(sandbox.dialogScript, "", { flag: "a" });
  const port = await freePort();
  const env = {
    ...process.env,
    HOME: sandbox.home,
    XDG_DATA_HOME: sandbox.dataHome,
    XDG_CONFIG_HOME: join(sandbox.home, ".config"),
    XDG_CACHE_HOME: join(sandbox.home, ".cache"),
    XDG_STATE_HOME: join(sandbox.home, ".local", "state"),
    TESSARO_TEST_OPENER_LOG: sandbox.openerLog,
    TESSARO_TEST_DIALOG_SCRIPT: sandbox.dialogScript,
    TESSARO_TEST_DIALOG_LOG: sandbox.dialogLog,
    // No accessibility bus in the sandbox; don't wait for one.
    NO_AT_BRIDGE: "1",
    ...extraEnv,
    // Outside services (the start-up update check among them) go to a closed loopback port, so
    // a test never resolves or reaches a real host. A test's own routes come first: the core
    // takes the first entry that names a host.
    TESSARO_TEST_CONNECT_TO: [extraEnv.TESSARO_TEST_CONNECT_TO, CLOSED_SERVICE_ROUTES]
      .filter(Boolean)
      .join(","),
  };
  const [command, ...prefix] = [...wrapper, "WebKitWebDriver"];
  const driverProcess = spawn(command, [...prefix, `--port=${port}`], {
    env,
    stdio: ["ignore", "inherit", "inherit"],
    detached: true,
  });
  const endDriver = () => {
    try {
      process.kill(-driverProcess.pid, "SIGTERM");
    } catch {
      // The group has ended already.
    }
  };
  const caps = new Capabilities();
  caps.set("webkitgtk:browserOptions", { binary: APP, args: ["--automation", ...args] });
  let driver;
  try {
    await waitForPort(port, 15000);
    // No browserName: WebKitWebDriver starts the binary named in the options.
    driver = await WebDriver.createSession(
      new Executor(new HttpClient(`http://127.0.0.1:${port}`)),
      caps,
    );
    await driver.manage().setTimeouts({ script: 60000, pageLoad: 30000 });
    await loadPage(driver);
  } catch (error) {
    endDriver();
    throw error;
  }
  return {
    driver,
    // Whether the application itself (not the driver or the bus) is still running.
    appRunning: () => appProcesses(driverProcess.pid).length > 0,
    // The process ids of the application itself.
    appPids: () => appProcesses(driverProcess.pid),
    async stop() {
      // Closing the session closes the window, which ends the application. A hung application
      // would keep the driver from answering: the process group is ended below in any case.
      await Promise.race([
        driver.quit().catch(() => {}),
        new Promise((resolve) => setTimeout(resolve, 10000)),
      ]);
      endDriver();
      await new Promise((resolve) => {
        if (driverProcess.exitCode !== null || driverProcess.signalCode !== null) resolve();
        else driverProcess.once("exit", resolve);
      });
    },
  };
}

// The processes of the group `group` that run the application's executable.
function appProcesses(group) {
  const app = realpathSync(APP);
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // The process group is the fifth field, after the name in parentheses.
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(fields[2]) !== group) continue;
      if (readlinkSync(`/proc/${entry}/exe`) === app) found.push(Number(entry));
    } catch {
      // Ended meanwhile, or not ours to read.
    }
  }
  return found;
}

/** Every process's parent, read from /proc now (processes that end meanwhile are left out). */
export function processParents() {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // The parent is the second field after the name in parentheses.
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // Ended meanwhile.
    }
  }
  return parents;
}

/** Whether `pid` descends from `ancestor` in `parents` (from processParents). */
export function descendsFrom(parents, pid, ancestor) {
  for (let p = parents.get(pid), hops = 0; p && hops < 64; p = parents.get(p), hops++) {
    if (p === ancestor) return true;
  }
  return false;
}

// Calls a command through the page's channel, exactly as ui/bridge does.
export async function invoke(driver, cmd, args) {
  return driver.executeAsyncScript(
    `const [cmd, args, done] = arguments;
     const message = args === undefined ? JSON.stringify({ cmd }) : JSON.stringify({ cmd, args });
     window.webkit.messageHandlers.tessaro.postMessage(message).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, message: String(error && error.message) }));`,
    cmd,
    args,
  );
}

// Posts a raw text on the channel (for malformed messages).
export async function postRaw(driver, text) {
  return driver.executeAsyncScript(
    `const [text, done] = arguments;
     window.webkit.messageHandlers.tessaro.postMessage(text).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, message: String(error && error.message) }));`,
    text,
  );
}

// Loads the interface and waits until its script has run and drawn, trying the load once more
// when it has not: on a loaded machine the page's script has been seen to run only well after
// the load returned, and tests would otherwise drive a page that is not there yet.
/** @param {import("selenium-webdriver").WebDriver} driver */
export async function loadPage(driver) {
  // The benchmarks' bare window serves a page of its own ("Bare"), with no interface to wait for.
  const started = async () =>
    driver.executeScript(
      "if (document.title === 'Bare') return document.readyState === 'complete';" +
        "return window.__tessaro_store__ !== undefined && window.__tessaro_export__ !== undefined" +
        " && (document.getElementById('root')?.childElementCount ?? 0) > 0",
    );
  for (let attempt = 1; ; attempt++) {
    await driver.get(START_URL);
    try {
      // In short steps: the benchmarks time the start through this wait.
      await waitFor(started, { timeoutMs: 20000, intervalMs: 10, what: "the interface to start" });
      return;
    } catch (error) {
      if (attempt >= 2) throw error;
    }
  }
}

export async function waitFor(
  predicate,
  { timeoutMs = 15000, intervalMs = 100, what = "condition" } = {},
) {
  const until = Date.now() + timeoutMs;
  let last;
  while (Date.now() < until) {
    try {
      last = await predicate();
    } catch (error) {
      // An element that React re-rendered between finding and reading it: look again.
      if (error?.name !== "StaleElementReferenceError") throw error;
      last = undefined;
    }
    if (last) return last;
    await new Promise((r) => setTimeout(r, intervalMs));
  }
  throw new Error(`timed out waiting for ${what}`);
}
