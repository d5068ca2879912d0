// What a failed key test tells the user. The core's message carries the HTTP status code, so
// the first matching row decides: a 401 that also mentions a quota is still a bad key.

import { errorText } from "./errorText";

const RULES: readonly { needles: readonly string[]; text: string }[] = [
  {
    needles: ["401", "unauthorized", "invalid api key", "authentication"],
    text: "Invalid API key — check the value and try again.",
  },
  {
    needles: ["429", "rate", "quota"],
    text: "Rate limit or quota exceeded — try again shortly.",
  },
  {
    needles: ["network", "fetch", "econn", "timeout"],
    text: "Network error reaching the API. Check your connection.",
  },
  {
    needles: ["403", "forbidden"],
    text: "API key was rejected (forbidden). Check the key's permissions.",
  },
];

/** What a failure no rule explains reads; the log it points to opens from beside it. */
export const KEY_TEST_FALLBACK = "API key validation failed. See app logs for details.";

export function describeKeyTestError(error: unknown, provider: string): string {
  console.error(`[${provider}] API test failed:`, error);
  const message = errorText(error).toLowerCase();
  for (const rule of RULES) {
    if (rule.needles.some((needle) => message.includes(needle))) return rule.text;
  }
  return KEY_TEST_FALLBACK;
}
