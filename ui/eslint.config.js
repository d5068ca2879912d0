import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

// Fences by folder. Pure logic stays free of the view toolkit, the store and the core channel
// so it runs in plain Vitest and can be reused by any caller; effects (workflows that call the
// core or the store) stay free of views; views reach the core only through effects.
const REACT = {
  group: ["react", "react-dom", "react/*", "react-dom/*"],
  message: "Pure logic and effects must not import React.",
};
const VIEWS = {
  group: ["**/views", "**/views/*", "**/components", "**/components/*"],
  message: "Pure logic and effects must not import views.",
};
const STORE = [
  { group: ["zustand", "zustand/*"], message: "Pure logic must not import the store library." },
  {
    group: ["**/store", "**/store/*"],
    message: "Pure logic must not import the application store.",
  },
];
const BRIDGE = {
  group: ["**/bridge", "**/bridge/*"],
  message: "Pure logic must not talk to the core.",
};
const EFFECTS = { group: ["**/effects/*"], message: "Pure logic must not import effects." };

/** Folders of pure logic; a folder named `model` anywhere (a view's own logic) is pure too. */
export const PURE_FOLDERS = [
  "model/**",
  "transcription/**",
  "ai/**",
  "export/**",
  "soundbites/**",
  "project/**",
  "update/**",
  "**/model/**",
];

const pureFence = {
  "no-restricted-imports": ["error", { patterns: [REACT, ...STORE, BRIDGE, EFFECTS, VIEWS] }],
};

const effectsFence = {
  "no-restricted-imports": ["error", { patterns: [REACT, VIEWS] }],
};

const viewsFence = {
  "no-restricted-imports": [
    "error",
    {
      patterns: [
        {
          group: ["**/bridge", "**/bridge/*"],
          allowTypeImports: true,
          message: "Views reach the core through an effects module, not the bridge.",
        },
      ],
    },
  ],
};

export default tseslint.config(
  // The fence's own self-test lints the planted violations under fenced paths on purpose.
  { ignores: ["dist/**", "node_modules/**", "testing/fence-fixtures/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    // End-to-end tests run in Node and drive the page through WebDriver; the test helpers they
    // share with Vitest are plain modules too.
    files: ["e2e/**/*.mjs", "testing/**/*.mjs"],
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
  { files: PURE_FOLDERS, ignores: ["**/effects/**"], rules: pureFence },
  { files: ["**/effects/**"], rules: effectsFence },
  // One rule's options replace another's, so every file gets exactly one of the three fences.
  {
    files: ["views/**", "components/**"],
    ignores: ["**/model/**", "**/effects/**"],
    rules: viewsFence,
  },
);
