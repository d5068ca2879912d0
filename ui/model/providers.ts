import type { ApiKeyStatus } from "./types";

export type Provider = keyof ApiKeyStatus;

export interface KeyCardInfo {
  fieldId: string;
  provider: Provider;
  label: string;
  description: string;
  /** The provider's key console, linked after the description. */
  console?: { href: string; text: string };
  /** The usual form of this provider's keys, shown while no key is stored. */
  hint: string;
}

export const KEY_CARDS: readonly KeyCardInfo[] = [
  {
    fieldId: "anthropic-key",
    provider: "anthropic",
    label: "Anthropic API Key",
    description: "For Claude models. Get your key at",
    console: { href: "https://console.anthropic.com/", text: "console.anthropic.com" },
    hint: "sk-ant-…",
  },
  {
    fieldId: "google-key",
    provider: "google",
    label: "Google AI API Key",
    description: "For Gemini models. Get your key at",
    console: {
      href: "https://aistudio.google.com/app/apikey",
      text: "aistudio.google.com/app/apikey",
    },
    hint: "AIza…",
  },
  {
    fieldId: "openai-key",
    provider: "openai",
    label: "OpenAI API Key",
    description: "For GPT models. Get your key at",
    console: { href: "https://platform.openai.com/api-keys", text: "platform.openai.com/api-keys" },
    hint: "sk-…",
  },
  {
    fieldId: "assembly-key",
    provider: "assemblyai",
    label: "AssemblyAI API Key",
    description: "Required for in-app transcription with word-level timestamps.",
    hint: "Your AssemblyAI API key",
  },
];

/** The order in which keys are saved. */
export const SAVE_ORDER: readonly Provider[] = ["anthropic", "assemblyai", "google", "openai"];

export const STORED_PLACEHOLDER = "•••••••• saved — enter a new key to replace";

export function emptyFields(): Record<Provider, string> {
  return { anthropic: "", google: "", openai: "", assemblyai: "" };
}

/**
 * Where this system keeps the keys, for the note under the settings. The core stores them in
 * the macOS Keychain on a Mac and in the Secret Service keyring elsewhere.
 */
export function keyStoreName(platform: string): string {
  return /mac/i.test(platform) ? "macOS Keychain" : "system keyring";
}

export function currentPlatform(): string {
  if (typeof navigator === "undefined") return "";
  return navigator.platform || navigator.userAgent;
}
