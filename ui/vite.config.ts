import { defineConfig, type Plugin } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));

/*
 * The development server puts React's fast-refresh preamble into the page as an inline script,
 * which the window's content security policy (script-src 'self') refuses. main.tsx imports the
 * same preamble as a module instead, and this drops the inline copy.
 */
function noInlineScripts(): Plugin {
  return {
    name: "tessaro:no-inline-scripts",
    apply: "serve",
    transformIndexHtml: {
      order: "post",
      handler: (html) => html.replace(/<script type="module">[\s\S]*?<\/script>\s*/g, ""),
    },
  };
}

export default defineConfig({
  root: here,
  base: "/",
  // The repository's assets/ (style sheet, fonts, icons) are copied as they are into dist/.
  publicDir: fileURLToPath(new URL("../assets", import.meta.url)),
  plugins: [react(), noInlineScripts()],
  build: {
    outDir: fileURLToPath(new URL("./dist", import.meta.url)),
    emptyOutDir: true,
    // The page runs under script-src 'self': the preload polyfill would be an inline script.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    sourcemap: false,
  },
  server: {
    port: 1420,
    strictPort: true,
  },
  test: {
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**", "e2e/**"],
    environment: "node",
  },
});
