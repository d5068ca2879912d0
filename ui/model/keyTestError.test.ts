import { afterEach, describe, expect, it, vi } from "vitest";
import { fixture } from "../testing/fixtures";
import { describeKeyTestError } from "./keyTestError";

const INVALID = "Invalid API key — check the value and try again.";
const RATE = "Rate limit or quota exceeded — try again shortly.";
const NETWORK = "Network error reaching the API. Check your connection.";
const FORBIDDEN = "API key was rejected (forbidden). Check the key's permissions.";
const OTHER = "API key validation failed. See app logs for details.";

afterEach(() => vi.restoreAllMocks());

describe("describeKeyTestError", () => {
  it.each<[unknown, string]>([
    [new Error('Anthropic error (401 Unauthorized): {"type":"authentication_error"}'), INVALID],
    // Both a quota and a 401: the first row decides.
    [new Error("OpenAI error (401 Unauthorized): insufficient_quota"), INVALID],
    [new Error("Google error (400 Bad Request): API key not valid. Invalid API Key"), INVALID],
    ["AssemblyAI error (429 Too Many Requests)", RATE],
    [new Error("OpenAI error (400 Bad Request): You exceeded your current QUOTA"), RATE],
    [new Error("Anthropic request failed: Couldn't connect to server (ECONNREFUSED)"), NETWORK],
    [new Error("Google request failed: Connection timeout after 30000 ms"), NETWORK],
    [new Error("Google error (403 Forbidden): PERMISSION_DENIED"), FORBIDDEN],
    [{ message: "AssemblyAI error (403 Forbidden)" }, FORBIDDEN],
    [new Error("No API key provided"), OTHER],
    [undefined, OTHER],
    [42, OTHER],
  ])("%s → %s", (error, text) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(describeKeyTestError(error, "openai")).toBe(text);
  });

  it("logs the failure under the provider's tag", () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const error = new Error("boom");
    describeKeyTestError(error, "google");
    expect(log).toHaveBeenCalledWith("[google] API test failed:", error);
  });
});

describe("describeKeyTestError with the services' recorded answers", () => {
  it.each([
    [
      "Anthropic error (401 Unauthorized)",
      "anthropic/error_401_authentication_error.CONSTRUCTED.json",
      INVALID,
    ],
    ["Anthropic error (429 Too Many Requests)", "anthropic/error_429_rate_limit_error.json", RATE],
    [
      "OpenAI error (401 Unauthorized)",
      "openai/error_401_invalid_api_key.CONSTRUCTED.json",
      INVALID,
    ],
    [
      "OpenAI error (429 Too Many Requests)",
      "openai/error_429_insufficient_quota.CONSTRUCTED.json",
      RATE,
    ],
    ["Google error (400 Bad Request)", "gemini/error_400_api_key_invalid.json", INVALID],
    ["Google error (403 Forbidden)", "gemini/error_403_api_not_enabled.json", FORBIDDEN],
  ])("%s with %s", (prefix, body, text) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const message = `${prefix}: ${fixture(`providers/${body}`)}`;
    expect(describeKeyTestError(new Error(message), "openai")).toBe(text);
  });
});
