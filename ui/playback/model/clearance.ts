// How far a list must scroll so the row being played sits clear of the player docked over
// the bottom of the view.

export interface VerticalSpan {
  top: number;
  bottom: number;
}

/**
 * The scroll (in pixels, down) that lifts `row` to `gap` above the player's top edge; 0 when
 * it is clear already. A row taller than the room above the player is brought to `roomTop`
 * instead, so its start stays in sight.
 */
export function clearanceScroll(
  row: VerticalSpan,
  playerTop: number,
  gap: number,
  roomTop: number,
): number {
  const limit = playerTop - gap;
  if (row.bottom <= limit) return 0;
  const lift = row.bottom - limit;
  return Math.max(0, Math.min(lift, row.top - roomTop));
}
