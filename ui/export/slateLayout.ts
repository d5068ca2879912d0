// Where a title slate's text goes: file stem and path, font, and the wrapped, centred lines.

import type { Resolution } from "../model/types";

export const SLATE_FONT_FAMILY = '-apple-system, "Helvetica Neue", sans-serif';

/**
 * Letters, digits, "-", "_" and spaces survive; runs of spaces become one hyphen.
 * "Love & Loss: Part 2" → "Love-Loss-Part-2".
 */
export function slateStem(themeName: string): string {
  return themeName.replace(/[^A-Za-z0-9_ -]/g, "").replace(/\s+/g, "-");
}

/**
 * The slate paths of several themes. Two names with the same stem ("Love & Loss" and "Love
 * Loss") would write one file and both themes would show the second name, and a name without
 * any kept character would give the hidden file ".png": such stems get "slate" and a counter.
 */
export function slatePaths(themeNames: readonly string[], folder: string): Map<string, string> {
  const paths = new Map<string, string>();
  const used = new Set<string>();
  for (const name of themeNames) {
    if (paths.has(name)) continue;
    const base = slateStem(name) || "slate";
    let stem = base;
    for (let counter = 2; used.has(stem); counter++) stem = `${base}-${counter}`;
    used.add(stem);
    paths.set(name, `${folder}/${stem}.png`);
  }
  return paths;
}

export interface SlateLine {
  text: string;
  x: number;
  y: number;
}

export interface SlateLayout {
  /** The canvas font shorthand. */
  font: string;
  fontSize: number;
  lines: SlateLine[];
}

/** Splits at spaces into lines no wider than 80 % of the image, centred as a block. */
export function layoutSlate(
  themeName: string,
  resolution: Resolution,
  measure: (text: string, font: string) => number,
): SlateLayout {
  const { width, height } = resolution;
  const fontSize = Math.round(height / 12);
  const font = `bold ${fontSize}px ${SLATE_FONT_FAMILY}`;
  const maxWidth = width * 0.8;
  const words = themeName.split(" ");
  const texts: string[] = [];
  let line = words[0] ?? "";
  for (const word of words.slice(1)) {
    const candidate = `${line} ${word}`;
    if (measure(candidate, font) > maxWidth) {
      texts.push(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  texts.push(line);
  const lineHeight = fontSize * 1.3;
  const top = height / 2 - ((texts.length - 1) * lineHeight) / 2;
  return {
    font,
    fontSize,
    lines: texts.map((text, index) => ({ text, x: width / 2, y: top + index * lineHeight })),
  };
}
