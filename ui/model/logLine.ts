// Which of the page's console diagnostics reach the application's log, and as what line: only
// messages that start with a bracketed tag ("[export] …", "[anthropic] …"), with their string,
// number and error arguments. Objects are left out whole: a project, a transcript or a request
// never reaches the log by being passed along to a console call.

const TAG = /^\[[\w.-]+\]/;

function part(value: unknown): string | null {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  if (value instanceof Error) return value.message;
  if (typeof value === "object" && value !== null && "message" in value) {
    const message = (value as { message: unknown }).message;
    return typeof message === "string" ? message : null;
  }
  return null;
}

/** The log line of a console call, or null when it is not a tagged diagnostic. */
export function logLineOf(level: "error" | "warn", args: readonly unknown[]): string | null {
  const [first, ...rest] = args;
  if (typeof first !== "string" || !TAG.test(first)) return null;
  const parts = [first, ...rest.map(part).filter((p): p is string => p !== null && p !== "")];
  return `${level === "error" ? "error" : "warning"} ${parts.join(" ")}`;
}
