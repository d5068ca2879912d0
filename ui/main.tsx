// Must come first: React's fast refresh hooks in before React loads (empty in a build).
import "@vitejs/plugin-react/preamble";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppShell } from "./views/shell/AppShell";
import { appStore } from "./store";

// Only a test build started for WebDriver sets this flag: its end-to-end tests drive the store.
const testGlobals = window as unknown as {
  __TESSARO_AUTOMATION__?: boolean;
  __tessaro_store__?: unknown;
};
if (testGlobals.__TESSARO_AUTOMATION__ === true) testGlobals.__tessaro_store__ = appStore;

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <AppShell />
    </StrictMode>,
  );
}
