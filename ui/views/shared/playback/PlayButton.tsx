// The play control of a row: plays the row's range in the view's player, or pauses it.

import { Pause, Play } from "lucide-react";
import { Button } from "../../../components";
import type { PlayRequest } from "../../../playback/model/media";
import type { Playback } from "./usePlayback";

export function PlayButton({
  playback,
  request,
  label,
}: {
  playback: Pick<Playback, "toggle" | "isPlaying">;
  request: PlayRequest;
  /** What is played, for screen readers ("clip 3", "segment at 1:02"). */
  label: string;
}) {
  const playing = playback.isPlaying(request.key);
  return (
    <Button
      variant="ghost"
      size="icon"
      className="play-button"
      aria-label={playing ? `Pause ${label}` : `Play ${label}`}
      aria-pressed={playing}
      data-play-key={request.key}
      onClick={() => playback.toggle(request)}
    >
      {playing ? <Pause size={14} aria-hidden="true" /> : <Play size={14} aria-hidden="true" />}
    </Button>
  );
}
