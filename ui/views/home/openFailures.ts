// What the home view says when picked project files could not be opened.

/** Why the picked files that could not be read were not opened, or null when all were. */
export function openedButUnreadable(
  picked: readonly string[],
  unreadable: ReadonlyMap<string, string>,
): string | null {
  const failures = picked.filter((path) => unreadable.has(path));
  if (failures.length === 0) return null;
  if (failures.length === 1) return unreadable.get(failures[0]!)!;
  return failures
    .map((path) => `${path.split("/").pop() ?? path}: ${unreadable.get(path)!}`)
    .join("\n");
}
