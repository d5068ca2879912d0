// The import fence must keep failing on what it forbids: each planted file is linted as if it
// lived at a fenced path, and a forbidden import there must be reported by the fence's rule.

import { ESLint } from "eslint";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const UI = fileURLToPath(new URL("..", import.meta.url));
const FIXTURES = fileURLToPath(new URL("./fence-fixtures/", import.meta.url));
const eslint = new ESLint({ cwd: UI });

async function fenceMessages(fixture: string, asPath: string) {
  const text = readFileSync(FIXTURES + fixture, "utf8");
  const [result] = await eslint.lintText(text, { filePath: UI + asPath });
  const messages = result!.messages;
  // A file that does not parse would report errors for the wrong reason.
  expect(messages.filter((m) => m.fatal)).toEqual([]);
  return messages.filter((m) => m.ruleId === "no-restricted-imports");
}

describe("import fence", () => {
  it.each([
    ["importsReact.ts", "model/planted.ts"],
    ["importsReact.ts", "ai/narrative/planted.ts"],
    ["importsReact.ts", "export/xmeml/planted.ts"],
    ["importsReact.ts", "views/shared/model/planted.ts"],
    ["importsReact.ts", "project/effects/planted.ts"],
    ["importsStore.ts", "model/planted.ts"],
    ["importsStore.ts", "transcription/planted.ts"],
    ["importsStoreLibrary.ts", "update/planted.ts"],
    ["importsBridge.ts", "project/planted.ts"],
    ["importsBridge.ts", "update/manifest.ts"],
    ["importsBridge.ts", "views/home/planted.tsx"],
    ["importsBridge.ts", "components/planted.tsx"],
    ["importsView.ts", "transcription/effects/planted.ts"],
    ["importsView.ts", "ai/planted.ts"],
    ["importsView.ts", "views/narrative/effects/planted.ts"],
  ])("reports %s linted as %s", { timeout: 60000 }, async (fixture, asPath) => {
    expect((await fenceMessages(fixture, asPath)).length).toBeGreaterThan(0);
  });

  it.each([
    ["importsBridge.ts", "project/effects/planted.ts"],
    ["importsStore.ts", "update/effects/planted.ts"],
    ["importsBridgeType.ts", "views/home/planted.tsx"],
    ["importsModel.ts", "ai/narrative/planted.ts"],
    ["importsReact.ts", "views/home/planted.tsx"],
  ])("allows %s linted as %s", { timeout: 60000 }, async (fixture, asPath) => {
    expect(await fenceMessages(fixture, asPath)).toEqual([]);
  });
});
