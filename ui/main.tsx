// Must come first: React's fast refresh hooks in before React loads (empty in a build).
import "@vitejs/plugin-react/preamble";
import { StrictMode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { AppShell } from "./views/shell/AppShell";
import { appStore } from "./store";
import { invoke } from "./bridge";
import { forwardConsoleToLog } from "./settings/effects/log";

// The tagged console diagnostics reach the log file on disk, not only the web inspector.
forwardConsoleToLog(console);

// Only a test build started for WebDriver sets this flag: its end-to-end tests drive the store
// and the export effects (the page's policy admits no script of their own to import them).
const testGlobals = window as unknown as {
  __TESSARO_AUTOMATION__?: boolean;
  __tessaro_store__?: unknown;
  __tessaro_export__?: unknown;
};
if (testGlobals.__TESSARO_AUTOMATION__ === true) {
  testGlobals.__tessaro_store__ = appStore;
  // Loaded apart: the export writers are not part of the first frame (tests wait for the hooks).
  void import("./export/effects/testHooks").then(({ exportTestHooks }) => {
    testGlobals.__tessaro_export__ = exportTestHooks({
      writeBinary: (path, dataBase64) => invoke("write_binary_file_base64", { path, dataBase64 }),
      writeText: (path, contents) => invoke("write_text_file", { path, contents }),
    });
  });
}

// The first render runs before the script ends, not in a task of its own: the engine's first
// frame comes as soon as the script is done, and should show the home view, not an empty page.
const root = document.getElementById("root");
if (root) {
  const reactRoot = createRoot(root);
  flushSync(() =>
    reactRoot.render(
      <StrictMode>
        <AppShell />
      </StrictMode>,
    ),
  );
}
