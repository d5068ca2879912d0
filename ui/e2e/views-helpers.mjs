// Finding and using the interface's controls by what the user sees: button texts, accessible
// labels and dialog titles.
import { createHash, generateKeyPairSync, sign } from "node:crypto";
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { waitFor } from "./harness.mjs";
import { HOSTS, reply, startServices } from "./services.mjs";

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
 * A stand-in of the update host on loopback: the fake services with a manifest signed with a
 * throw-away Ed25519 key, the disk image, and stand-ins of Apple's signing tools that accept it.
 * `env` holds what the application needs to talk to it and trust it. The first
 * `corruptDownloads` downloads are served with one byte changed.
 */
export async function startUpdateServer(folder, { version, image, notes, corruptDownloads = 0 }) {
  mkdirSync(folder, { recursive: true });
  const at = (name) => join(folder, name);
  const services = await startServices(folder);

  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const publicKeyBase64 = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url").toString(
    "base64",
  );
  const imagePath = `/tessaro/releases/Tessaro_${version}.dmg`;
  const url = `https://${HOSTS.update}${imagePath}`;
  const sha256 = createHash("sha256").update(image).digest("hex");
  const signed =
    "Tessaro signed update manifest\n" + JSON.stringify({ version, sha256, url, notes });
  const manifest = {
    signed,
    signature: sign(null, Buffer.from(signed), privateKey).toString("base64"),
    version,
    sha256,
    url,
  };

  for (const tool of ["codesign", "spctl"]) {
    writeFileSync(
      at(tool),
      `#!/bin/sh\nprintf '%s\\n' "$*" >> "${at("signing-calls.log")}"\nexit 0\n`,
    );
    chmodSync(at(tool), 0o755);
  }

  services.route("GET", HOSTS.update, "/tessaro/updates/latest.json", reply(200, manifest));
  services.route("GET", HOSTS.update, imagePath, (_, res) => {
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
  });
  return {
    env: {
      ...services.env(),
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
    close: () => services.close(),
  };
}
