// Title slates: drawn on a canvas in the page, written as PNG through the core. The core call
// and the canvas are parameters, so tests give their own.

import type { Resolution } from "../../model/types";
import { layoutSlate, slatePaths } from "../slateLayout";

/** The part of a 2D canvas context a slate needs. */
export interface SlateContext {
  fillStyle: unknown;
  font: string;
  textAlign: CanvasTextAlign;
  textBaseline: CanvasTextBaseline;
  fillRect(x: number, y: number, width: number, height: number): void;
  fillText(text: string, x: number, y: number): void;
  measureText(text: string): { width: number };
}

export interface SlateCanvas {
  getContext(kind: "2d"): SlateContext | null;
  toDataURL(type: "image/png"): string;
}

export type CanvasFactory = (width: number, height: number) => SlateCanvas;

/** The page's own canvas element. */
export const documentCanvas: CanvasFactory = (width, height) => {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
};

/** The core's `write_binary_file_base64`; rejects with the core's message. */
export type WriteBinary = (path: string, dataBase64: string) => Promise<unknown>;

const PNG_DATA_URL = "data:image/png;base64,";

/** Draws one slate and returns its PNG bytes in standard Base64. */
export function drawSlate(
  themeName: string,
  resolution: Resolution,
  createCanvas: CanvasFactory = documentCanvas,
): string {
  const { width, height } = resolution;
  const canvas = createCanvas(width, height);
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Could not draw the title slate: no 2D canvas.");
  context.fillStyle = "#000000";
  context.fillRect(0, 0, width, height);
  const layout = layoutSlate(themeName, resolution, (text, font) => {
    context.font = font;
    return context.measureText(text).width;
  });
  context.font = layout.font;
  context.fillStyle = "#FFFFFF";
  context.textAlign = "center";
  context.textBaseline = "middle";
  for (const line of layout.lines) context.fillText(line.text, line.x, line.y);
  const url = canvas.toDataURL("image/png");
  if (!url.startsWith(PNG_DATA_URL)) throw new Error("Could not encode the title slate as PNG.");
  return url.slice(PNG_DATA_URL.length);
}

export interface SlateDeps {
  writeBinary: WriteBinary;
  createCanvas?: CanvasFactory;
}

/**
 * Draws and writes one slate per theme name, one after the other; the first failed write ends
 * the run with the core's message. Returns theme name → written path.
 */
export async function makeSlates(
  themeNames: readonly string[],
  folder: string,
  resolution: Resolution,
  deps: SlateDeps,
): Promise<Map<string, string>> {
  const written = new Map<string, string>();
  for (const [name, path] of slatePaths(themeNames, folder)) {
    const dataBase64 = drawSlate(name, resolution, deps.createCanvas);
    await deps.writeBinary(path, dataBase64);
    written.set(name, path);
  }
  return written;
}
