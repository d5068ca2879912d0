import { existsSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const read = (path: string) => readFileSync(fileURLToPath(new URL(path, import.meta.url)), "utf8");
const page = read("./index.html");
const styles = read("../assets/style.css");

// Each <link rel="preload"> of the page, as its attributes.
const preloads = [...page.matchAll(/<link\s([^>]*rel="preload"[^>]*)\/?>/g)].map((m) => {
  const attributes = m[1] ?? "";
  return {
    href: /href="([^"]+)"/.exec(attributes)?.[1] ?? "",
    as: /\bas="([^"]+)"/.exec(attributes)?.[1] ?? "",
    crossorigin: /\bcrossorigin\b/.test(attributes),
  };
});

// Each @font-face of the shared style sheet: its family and the address it loads.
const faces = [...styles.matchAll(/@font-face\s*\{([^}]*)\}/g)].map((m) => {
  const body = m[1] ?? "";
  return {
    family: /font-family:\s*"([^"]+)"/.exec(body)?.[1] ?? "",
    url: /url\("([^"]+)"\)/.exec(body)?.[1] ?? "",
  };
});

describe("the page's first requests", () => {
  it("fetch every face of the text font with the style sheet, before the first layout", () => {
    const text = faces.filter((face) => face.family === "Outfit").map((face) => face.url);
    expect(text).toEqual([
      "/fonts/outfit-latin-400-normal.woff2",
      "/fonts/outfit-latin-600-normal.woff2",
    ]);
    expect(preloads.map((p) => p.href)).toEqual(expect.arrayContaining(text));
  });

  it("preload only fonts the style sheet loads, as fonts, with the request the face makes", () => {
    // A preload the faces do not use (a renamed file, another address) is a second download.
    const urls = faces.map((face) => face.url);
    for (const preload of preloads) {
      expect(urls).toContain(preload.href);
      expect(existsSync(fileURLToPath(new URL(`../assets${preload.href}`, import.meta.url)))).toBe(
        true,
      );
      expect(preload).toMatchObject({ as: "font", crossorigin: true });
    }
  });
});
