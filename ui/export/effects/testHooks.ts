// What the end-to-end tests call in the running page: the slate effects bound to the real core,
// with plain JSON in and out so WebDriver can pass them.

import type { Resolution } from "../../model/types";
import { makeSlates, paintSlate } from "./slates";
import {
  exportThematicTimeline,
  type ThematicExport,
  type ThematicExportDeps,
} from "./thematicExport";

export function exportTestHooks(deps: ThematicExportDeps) {
  return {
    async makeSlates(
      themeNames: string[],
      folder: string,
      resolution: Resolution,
    ): Promise<Record<string, string>> {
      return Object.fromEntries(await makeSlates(themeNames, folder, resolution, deps));
    },
    exportThematicTimeline: (request: ThematicExport) => exportThematicTimeline(request, deps),
    /** A slate's pixels as drawn before encoding, to compare with its file read back. */
    paintSlate: (themeName: string, resolution: Resolution) => paintSlate(themeName, resolution),
  };
}
