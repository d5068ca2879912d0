import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

// Pure logic stays free of the view toolkit, the store and the core channel so it runs in
// plain Vitest and can be reused by any caller.
const pureFence = {
  "no-restricted-imports": [
    "error",
    {
      patterns: [
        {
          group: ["react", "react-dom", "react/*", "react-dom/*"],
          message: "Pure logic must not import React.",
        },
        {
          group: ["zustand", "zustand/*"],
          message: "Pure logic must not import the store library.",
        },
        {
          group: ["**/store", "**/store/*"],
          message: "Pure logic must not import the application store.",
        },
        { group: ["**/bridge", "**/bridge/*"], message: "Pure logic must not talk to the core." },
        { group: ["**/views/*", "**/components/*"], message: "Pure logic must not import views." },
      ],
    },
  ],
};

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**", "e2e/fixtures/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    // End-to-end tests run in Node and drive the page through WebDriver.
    files: ["e2e/**/*.mjs"],
    languageOptions: { ecmaVersion: 2022, sourceType: "module", globals: { ...globals.node } },
  },
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: {
      ecmaVersion: 2022,
      globals: { ...globals.browser, ...globals.node },
    },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_" },
      ],
      "no-implied-eval": "error",
      "no-new-func": "error",
      "no-eval": "error",
    },
  },
  {
    files: [
      "model/**",
      "ai/**",
      "export/**",
      "project/format.ts",
      "project/backupNames.ts",
      "project/guard.ts",
    ],
    rules: pureFence,
  },
);
