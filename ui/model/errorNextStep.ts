// What a failed call to a model's service asks of the user next, read from the core's message
// (it names the HTTP status: "Anthropic error (401 Unauthorized): …"). A refused key is fixed
// in Settings; a rate limit passes by itself.

export type NextStep = "check-key" | "wait" | null;

const REFUSED_KEY =
  /\((401|403)\b|\b(401|403) (unauthorized|forbidden)\b|invalid (x-)?api[ _-]?key|api key not valid/i;
const RATE_LIMIT = /\(429\b|\b429 too many requests\b|\brate limit/i;

export function nextStepOf(message: string): NextStep {
  if (REFUSED_KEY.test(message)) return "check-key";
  if (RATE_LIMIT.test(message)) return "wait";
  return null;
}

/** The words that follow the message for each next step but the link. */
export const WAIT_TEXT = "The service is limiting requests: wait a minute, then try again.";
