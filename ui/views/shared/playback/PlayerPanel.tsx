// The view's player: the picture of a video (or a sound bar for audio), the range being
// played and how far into it, and why a range cannot be played.

import { Pause, Play, Volume2, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button } from "../../../components";
import { formatTimecode } from "../../../model/helpers";
import { PREPARING_MESSAGE } from "../../../playback/model/media";
import { keepPlayingRowClear } from "./keepClear";
import type { Playback } from "./usePlayback";
import "./playback.css";

function clock(seconds: number): string {
  // Hours:minutes:seconds without frames: the editor places the range, not a frame.
  return formatTimecode(seconds).slice(0, 8);
}

export function PlayerPanel({ playback }: { playback: Playback }) {
  const { request, status, message, hasPicture } = playback;
  const element = useRef<HTMLVideoElement | null>(null);
  const panel = useRef<HTMLElement | null>(null);
  const [time, setTime] = useState(0);
  const playingKey = request?.key;

  // The panel docks over the bottom of the list: the row it plays is scrolled clear of it,
  // once the panel has its height (a picture or a sound bar), and again whenever that height
  // changes (the picture shows when the cut has loaded, at once for a cut the core kept).
  useEffect(() => {
    const node = panel.current;
    if (playingKey === undefined || !node) return;
    const keep = () => keepPlayingRowClear(node, playingKey);
    const frame = requestAnimationFrame(keep);
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(keep);
    resized?.observe(node);
    return () => {
      cancelAnimationFrame(frame);
      resized?.disconnect();
    };
  }, [playingKey, hasPicture]);

  useEffect(() => {
    const media = element.current;
    if (!media) return;
    const update = () => setTime(media.currentTime);
    // "emptied": a new cut starts at 0, whatever the last one reached.
    const events = ["timeupdate", "seeked", "emptied"] as const;
    for (const name of events) media.addEventListener(name, update);
    return () => {
      for (const name of events) media.removeEventListener(name, update);
    };
  }, []);

  // The element plays the cut of the range: its time is already the time into the range.
  const span = request ? Math.max(request.endTime - request.startTime, 0.001) : 1;
  const into = request && status !== "checking" ? Math.min(Math.max(time, 0), span) : 0;
  const showPicture = hasPicture && status !== "error" && status !== "checking";
  return (
    <section ref={panel} className="player-panel" aria-label="Player" hidden={request === null}>
      <video
        ref={(media) => {
          element.current = media;
          playback.mediaRef(media);
        }}
        className="player-video"
        data-testid="player-media"
        data-source-start={request?.startTime}
        preload="metadata"
        playsInline
        hidden={!showPicture}
      />
      {!showPicture && status !== "error" && (
        <div className="player-sound" aria-hidden="true">
          <Volume2 size={20} />
        </div>
      )}
      {request && (
        <div className="player-body">
          <p className="player-title" title={request.title}>
            {request.title}
          </p>
          <p className="player-times mono">
            {clock(request.startTime + into)} · {clock(request.startTime)} –{" "}
            {clock(request.endTime)}
          </p>
          {status === "error" ? (
            <p className="player-message" role="alert">
              {message}
            </p>
          ) : status === "checking" ? (
            <p className="player-preparing" role="status">
              {PREPARING_MESSAGE}
            </p>
          ) : (
            <div
              className="player-progress"
              role="progressbar"
              aria-label="Position in the range"
              aria-valuemin={0}
              aria-valuemax={Math.round(span * 10) / 10}
              aria-valuenow={Math.round(into * 10) / 10}
            >
              <div className="player-progress-fill" style={{ width: `${(into / span) * 100}%` }} />
            </div>
          )}
        </div>
      )}
      {request && (
        <div className="player-actions">
          {status !== "error" && (
            <Button
              variant="ghost"
              size="icon"
              aria-label={status === "playing" ? "Pause" : "Play"}
              disabled={status === "checking"}
              onClick={() => playback.toggle(request)}
            >
              {status === "playing" ? (
                <Pause size={16} aria-hidden="true" />
              ) : (
                <Play size={16} aria-hidden="true" />
              )}
            </Button>
          )}
          <Button variant="ghost" size="icon" aria-label="Close player" onClick={playback.stop}>
            <X size={16} aria-hidden="true" />
          </Button>
        </div>
      )}
    </section>
  );
}
