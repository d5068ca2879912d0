// Finding and using the interface's controls by what the user sees: button texts, accessible
// labels and dialog titles.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { waitFor } from "./harness.mjs";

function literal(text) {
  if (!text.includes("'")) return `'${text}'`;
  if (!text.includes('"')) return `"${text}"`;
  return `concat('${text.split("'").join(`', "'", '`)}')`;
}

/** A button whose visible text or accessible label is `name`, optionally inside `scope`. */
export function buttonXPath(name, scope = "") {
  const n = literal(name);
  return `${scope}//button[normalize-space(.)=${n} or @aria-label=${n}]`;
}

/** The open dialog whose title is `title`. */
export function dialogXPath(title) {
  return `//*[(@role='dialog' or @role='alertdialog') and .//h2[normalize-space(.)=${literal(title)}]]`;
}

export async function find(driver, xpath, what = xpath) {
  return waitFor(
    async () => {
      const found = await driver.findElements(By.xpath(xpath));
      for (const element of found)
        if (await element.isDisplayed().catch(() => false)) return element;
      return found[0];
    },
    { what },
  );
}

export async function click(driver, xpath, what) {
  const element = await find(driver, xpath, what);
  await element.click();
  return element;
}

export async function clickButton(driver, name, scope = "") {
  return click(driver, buttonXPath(name, scope), `button ${name}`);
}

export async function count(driver, xpath) {
  return (await driver.findElements(By.xpath(xpath))).length;
}

export async function waitGone(driver, xpath, what = xpath) {
  await waitFor(async () => (await count(driver, xpath)) === 0, { what: `${what} to go` });
}

export async function bodyText(driver) {
  return driver.findElement(By.css("body")).getText();
}

export async function waitForText(driver, text) {
  await waitFor(async () => (await bodyText(driver)).includes(text), { what: `text "${text}"` });
}

/** The row of the recent list whose project name is `name`. */
export function projectRowXPath(name) {
  return `//li[contains(@class,'project-row') and .//*[contains(@class,'project-name') and normalize-space(.)=${literal(name)}]]`;
}

/**
 * Saves a screenshot when VIEWS_SCREENSHOTS names a folder, after the page has drawn its last
 * change; `scrollTop` scrolls the main area first (then back to the top).
 */
export async function screenshot(driver, name, scrollTop = 0) {
  const folder = process.env.VIEWS_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  await driver.executeAsyncScript(
    `const [top, done] = arguments;
     const main = document.querySelector("main");
     if (main) main.scrollTop = top;
     requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 300)));`,
    scrollTop,
  );
  writeFileSync(join(folder, `${name}.png`), await driver.takeScreenshot(), "base64");
  if (scrollTop)
    await driver.executeScript(
      `const main = document.querySelector("main"); if (main) main.scrollTop = 0;`,
    );
}

/**
 * A stand-in of the update host on loopback: TLS with a throw-away authority, a manifest
 * signed with a throw-away Ed25519 key, the disk image, and stand-ins of Apple's signing tools
 * that accept it. `env` holds what the application needs to talk to it and trust it.
 */
// `corruptDownloads` downloads are served with one byte changed before the image is served whole.
export async function startUpdateServer(folder, { version, image, notes, corruptDownloads = 0 }) {
  const { createHash, generateKeyPairSync, sign } = await import("node:crypto");
  const { createServer } = await import("node:https");
  const { chmodSync, readFileSync } = await import("node:fs");
  const host = "updates.corvale.com";
  mkdirSync(folder, { recursive: true });
  const at = (name) => join(folder, name);

  const tls = await makeAuthority(folder, host);
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const publicKeyBase64 = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url").toString(
    "base64",
  );
  const url = `https://${host}/tessaro/releases/Tessaro_${version}.dmg`;
  const sha256 = createHash("sha256").update(image).digest("hex");
  const signed =
    "Tessaro signed update manifest\n" + JSON.stringify({ version, sha256, url, notes });
  const manifest = JSON.stringify({
    signed,
    signature: sign(null, Buffer.from(signed), privateKey).toString("base64"),
    version,
    sha256,
    url,
  });

  for (const tool of ["codesign", "spctl"]) {
    writeFileSync(
      at(tool),
      `#!/bin/sh\nprintf '%s\\n' "$*" >> "${at("signing-calls.log")}"\nexit 0\n`,
    );
    chmodSync(at(tool), 0o755);
  }

  const server = createServer(tls, (req, res) => {
    if (req.url === "/tessaro/updates/latest.json") {
      res.writeHead(200, { "content-type": "application/json" });
      res.end(manifest);
    } else if (req.url === new URL(url).pathname) {
      // In pieces, so the application reports progress between them.
      res.writeHead(200, {
        "content-type": "application/octet-stream",
        "content-length": image.length,
      });
      let body = image;
      if (corruptDownloads > 0) {
        corruptDownloads -= 1;
        body = Buffer.from(image);
        body[body.length >> 1] ^= 0x01;
      }
      let offset = 0;
      const piece = 256 * 1024;
      const next = () => {
        if (offset >= body.length) return res.end();
        res.write(body.subarray(offset, offset + piece));
        offset += piece;
        setTimeout(next, 20);
      };
      next();
    } else {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    env: {
      TESSARO_TEST_CONNECT_TO: `${host}:443:127.0.0.1:${port}`,
      TESSARO_TEST_CA_FILE: tls.caFile,
      TESSARO_TEST_UPDATE_PUBLIC_KEY: publicKeyBase64,
      TESSARO_TEST_CODESIGN: at("codesign"),
      TESSARO_TEST_SPCTL: at("spctl"),
    },
    signingCalls: () => {
      try {
        return readFileSync(at("signing-calls.log"), "utf8").trim().split("\n");
      } catch {
        return [];
      }
    },
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/** A throw-away certificate authority and a server certificate for `host`, made by openssl. */
export async function makeAuthority(folder, host) {
  const { execFileSync } = await import("node:child_process");
  const { readFileSync } = await import("node:fs");
  mkdirSync(folder, { recursive: true });
  const at = (name) => join(folder, name);
  const openssl = (...args) =>
    execFileSync("openssl", args, { stdio: ["ignore", "ignore", "pipe"] });
  const ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"];
  openssl(
    "req",
    "-x509",
    ...ec,
    "-keyout",
    at("ca.key"),
    "-out",
    at("ca.pem"),
    "-days",
    "1",
    "-subj",
    "/CN=Tessaro Test Authority",
    "-addext",
    "basicConstraints=critical,CA:TRUE",
    "-addext",
    "keyUsage=critical,keyCertSign,cRLSign",
  );
  openssl("req", ...ec, "-keyout", at("host.key"), "-out", at("host.csr"), "-subj", `/CN=${host}`);
  writeFileSync(
    at("host.ext"),
    `subjectAltName=DNS:${host}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n`,
  );
  openssl(
    "x509",
    "-req",
    "-in",
    at("host.csr"),
    "-CA",
    at("ca.pem"),
    "-CAkey",
    at("ca.key"),
    "-CAcreateserial",
    "-out",
    at("host.pem"),
    "-days",
    "1",
    "-extfile",
    at("host.ext"),
  );
  return {
    caFile: at("ca.pem"),
    key: readFileSync(at("host.key")),
    cert: readFileSync(at("host.pem")),
  };
}

/**
 * A D-Bus session of its own with an unlocked GNOME Keyring in it, so the application's keys
 * go to a throw-away key store and never to the developer's. `env` points the app at it.
 */
export async function startThrowawayKeyring(folder) {
  const { spawn, execFileSync } = await import("node:child_process");
  const { randomBytes } = await import("node:crypto");
  const runtime = join(folder, "run");
  const home = join(folder, "home");
  mkdirSync(runtime, { recursive: true, mode: 0o700 });
  mkdirSync(home, { recursive: true });
  const base = {
    ...process.env,
    HOME: home,
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: join(home, "data"),
  };
  delete base.DBUS_SESSION_BUS_ADDRESS;
  delete base.GNOME_KEYRING_CONTROL;
  const out = execFileSync(
    "dbus-daemon",
    ["--session", "--fork", "--print-address=1", "--print-pid=1"],
    {
      env: base,
    },
  )
    .toString()
    .trim()
    .split("\n");
  const [address, busPid] = [out[0], Number(out[1])];
  const env = { ...base, DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = spawn(
    "gnome-keyring-daemon",
    ["--foreground", "--unlock", "--components=secrets"],
    {
      env,
      stdio: ["pipe", "ignore", "ignore"],
    },
  );
  keyring.stdin.end(randomBytes(16).toString("hex"));
  await waitFor(
    () => {
      try {
        return execFileSync(
          "dbus-send",
          [
            "--session",
            "--print-reply",
            "--dest=org.freedesktop.DBus",
            "/org/freedesktop/DBus",
            "org.freedesktop.DBus.NameHasOwner",
            "string:org.freedesktop.secrets",
          ],
          { env },
        )
          .toString()
          .includes("true");
      } catch {
        return false;
      }
    },
    { what: "the throw-away keyring" },
  );
  return {
    env: { DBUS_SESSION_BUS_ADDRESS: address, XDG_RUNTIME_DIR: runtime },
    stop() {
      keyring.kill();
      try {
        process.kill(busPid);
      } catch {
        // Already gone.
      }
    },
  };
}
