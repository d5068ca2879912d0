// Finding and using the interface's controls by what the user sees: button texts, accessible
// labels and dialog titles.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { invoke, scriptDialog, waitFor } from "./harness.mjs";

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

/** Opens the project file at `path` through Open Project and its row named `name`. */
export async function openProjectFile(driver, sandbox, path, name) {
  scriptDialog(sandbox, { paths: [path] });
  await clickButton(driver, "Open Project");
  await click(driver, projectRowXPath(name), `the ${name} project`);
}

/** Stores a language-model or speech key through the core, as the settings view does. */
export async function saveApiKey(driver, provider, value) {
  assert.deepEqual(await invoke(driver, "save_api_key", { provider, value }), {
    ok: true,
    value: null,
  });
}

/** Visits Settings and closes it again: the views read the stored keys' status afresh. */
export async function rereadKeyStatus(driver) {
  await clickButton(driver, "Settings");
  await clickButton(driver, "Close settings");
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

// The selects and check boxes on the page that the toolkit draws itself (its grey list box and
// white check box), or whose box is not one of the theme's surfaces or its accent.
export async function nativeControls(driver) {
  return driver.executeScript(`
    const theme = getComputedStyle(document.documentElement);
    const colour = (name) => {
      const probe = document.createElement("span");
      probe.style.color = theme.getPropertyValue(name);
      document.body.append(probe);
      const value = getComputedStyle(probe).color;
      probe.remove();
      return value;
    };
    const allowed = ["--bg", "--surface-1", "--surface-2", "--surface-3", "--accent"].map(colour);
    return [...document.querySelectorAll("select, input[type=checkbox]")]
      .map((control) => {
        const style = getComputedStyle(control);
        const appearance = style.appearance || style.webkitAppearance;
        const box = style.backgroundColor;
        const name = control.getAttribute("aria-label") || control.closest("label")?.textContent
          || control.id || control.tagName;
        return appearance === "none" && allowed.includes(box)
          ? null
          : control.tagName.toLowerCase() + " " + name.trim() + ": " + appearance + ", " + box;
      })
      .filter(Boolean);
  `);
}
