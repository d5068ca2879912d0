// The one reading of a failure as the text shown to the user. The core answers one message
// per failure and the interface shows it unchanged; what reaches a catch block may still be an
// Error, the bare message, or an object carrying one.

/** The failure's message, or `fallback` when it carries none. */
export function errorText(failure: unknown, fallback = ""): string {
  if (typeof failure === "string") return failure !== "" ? failure : fallback;
  if (failure instanceof Error) return failure.message !== "" ? failure.message : fallback;
  if (typeof failure === "object" && failure !== null && "message" in failure) {
    const message = (failure as { message: unknown }).message;
    if (typeof message === "string" && message !== "") return message;
  }
  return fallback;
}

/** The message as a sentence: a full stop added unless it already ends one. */
export function asSentence(message: string): string {
  return /[.!?…]["”')]*\s*$/u.test(message) ? message.trimEnd() : `${message}.`;
}
