// Title slates: drawn on a canvas in the page, encoded as PNG in slices with the page's turns
// between them, written through the core. The core call and the canvas are parameters, so tests
// give their own.

import type { Resolution } from "../../model/types";
import { base64Of } from "../base64";
import { encodePng } from "../png";
import { layoutSlate, slatePaths } from "../slateLayout";
import { nextTurn } from "../../model/pageTurn";

/** The part of a 2D canvas context a slate needs. */
export interface SlateContext {
  fillStyle: unknown;
  font: string;
  textAlign: CanvasTextAlign;
  textBaseline: CanvasTextBaseline;
  fillRect(x: number, y: number, width: number, height: number): void;
  fillText(text: string, x: number, y: number): void;
  measureText(text: string): { width: number };
  getImageData(x: number, y: number, width: number, height: number): { data: Uint8ClampedArray };
}

export interface SlateCanvas {
  getContext(kind: "2d", options: { willReadFrequently: true }): SlateContext | null;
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

/** Draws one slate; returns its pixels as RGBA bytes, row after row. */
export function paintSlate(
  themeName: string,
  resolution: Resolution,
  createCanvas: CanvasFactory = documentCanvas,
): Uint8ClampedArray {
  const { width, height } = resolution;
  const canvas = createCanvas(width, height);
  // A canvas kept in memory: read back from the GPU, a 4K frame takes tens of milliseconds.
  const context = canvas.getContext("2d", { willReadFrequently: true });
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
  return context.getImageData(0, 0, width, height).data;
}

/** Draws one slate and returns its PNG bytes in standard Base64. */
export async function drawSlate(
  themeName: string,
  resolution: Resolution,
  createCanvas: CanvasFactory = documentCanvas,
  pause: () => Promise<void> = nextTurn,
): Promise<string> {
  const data = paintSlate(themeName, resolution, createCanvas);
  const { width, height } = resolution;
  return base64Of(await encodePng({ width, height, data }, { pause }));
}

export interface SlateDeps {
  writeBinary: WriteBinary;
  createCanvas?: CanvasFactory;
  /** Between two slices of drawing and encoding; a turn of the page's event loop by default. */
  pause?: () => Promise<void>;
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
    const dataBase64 = await drawSlate(name, resolution, deps.createCanvas, deps.pause);
    await deps.writeBinary(path, dataBase64);
    written.set(name, path);
  }
  return written;
}
