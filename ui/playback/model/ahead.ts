// Which ranges to have cut before they are pressed: the focused row's, then the next row's
// (the one an editor moving down the list reaches next), then the previous one's.

import type { PlayRequest } from "./media";

/** The longest range the core cuts (it refuses longer ones). */
const LONGEST_SECONDS = 600;

function playable(request: PlayRequest | undefined): request is PlayRequest {
  return (
    request !== undefined &&
    request.mediaFilePath !== "" &&
    Number.isFinite(request.startTime) &&
    Number.isFinite(request.endTime) &&
    request.startTime >= 0 &&
    request.endTime > request.startTime &&
    request.endTime - request.startTime <= LONGEST_SECONDS
  );
}

/**
 * The focused row `index` and its neighbours, each range once, playable ones only. `requestAt`
 * gives a row's range (null or undefined past the list's ends, or where it has none), so a long
 * list builds only the three it needs.
 */
export function aheadOf(
  requestAt: (index: number) => PlayRequest | null | undefined,
  index: number,
): PlayRequest[] {
  const picked: PlayRequest[] = [];
  for (const at of [index, index + 1, index - 1]) {
    const request = at < 0 ? undefined : (requestAt(at) ?? undefined);
    if (!playable(request)) continue;
    const same = picked.some(
      (p) =>
        p.mediaFilePath === request.mediaFilePath &&
        p.startTime === request.startTime &&
        p.endTime === request.endTime,
    );
    if (!same) picked.push(request);
  }
  return picked;
}
