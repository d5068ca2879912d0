// One player per view: plays exactly a range of a transcript's media file and stops at its
// end. Rows ask with a PlayRequest; the PlayerPanel shows the element this hook drives.
// The element plays the core's cut of the range (fed to a MediaSource as it arrives, or from a
// blob address), so its time runs from 0 at the range's start: source time = startTime +
// element time.

import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { mediaProblem } from "../../../playback/effects/checkMedia";
import { loadPreview, type LoadedPreview } from "../../../playback/effects/streamPreview";
import {
  reachedEnd,
  unplayableMediaMessage,
  type PlayRequest,
} from "../../../playback/model/media";

/** "checking" covers the core's check of the file and the cut of the range. */
export type PlaybackStatus = "idle" | "checking" | "playing" | "paused" | "ended" | "error";

export interface Playback {
  request: PlayRequest | null;
  status: PlaybackStatus;
  /** Why the range cannot be played (status "error"). */
  message: string;
  /** Whether the media shows a picture (video) or is heard only. */
  hasPicture: boolean;
  /** Plays the range; on the range already playing, pauses or resumes it. */
  toggle(request: PlayRequest): void;
  stop(): void;
  isPlaying(key: string): boolean;
  /** For the PlayerPanel's media element. */
  mediaRef(element: HTMLVideoElement | null): void;
}

function waitForMetadata(element: HTMLVideoElement): Promise<void> {
  if (element.readyState >= HTMLMediaElement.HAVE_METADATA) return Promise.resolve();
  return new Promise((resolve, reject) => {
    const done = () => {
      element.removeEventListener("loadedmetadata", done);
      element.removeEventListener("error", failed);
      resolve();
    };
    const failed = () => {
      element.removeEventListener("loadedmetadata", done);
      element.removeEventListener("error", failed);
      reject(new Error("media error"));
    };
    element.addEventListener("loadedmetadata", done);
    element.addEventListener("error", failed);
  });
}

export function usePlayback(): Playback {
  const [request, setRequest] = useState<PlayRequest | null>(null);
  const [status, setStatus] = useState<PlaybackStatus>("idle");
  const [message, setMessage] = useState("");
  const [hasPicture, setHasPicture] = useState(false);
  const element = useRef<HTMLVideoElement | null>(null);
  const current = useRef<PlayRequest | null>(null);
  const statusRef = useRef<PlaybackStatus>("idle");
  // Each play gets a number, so an older start that finishes late does nothing.
  const attempt = useRef(0);
  const frame = useRef(0);
  // The address of the cut the element holds (a blob or a MediaSource), and its fetch: kept
  // until the clip goes, since a streamed cut is still arriving while it plays.
  const preview = useRef<string | null>(null);
  const fetching = useRef<AbortController | null>(null);

  const dropPreview = useCallback(() => {
    fetching.current?.abort();
    fetching.current = null;
    if (preview.current !== null) URL.revokeObjectURL(preview.current);
    preview.current = null;
  }, []);

  const setStatusBoth = useCallback((next: PlaybackStatus) => {
    statusRef.current = next;
    setStatus(next);
  }, []);

  const stopWatching = useCallback(() => {
    if (frame.current !== 0) cancelAnimationFrame(frame.current);
    frame.current = 0;
  }, []);

  // Checked every frame rather than on "timeupdate" (a few times a second), so playback stops
  // within a frame of the range's end.
  const watch = useCallback(() => {
    stopWatching();
    const step = () => {
      const media = element.current;
      const range = current.current;
      if (!media || !range) return;
      if (media.ended || reachedEnd(media.currentTime, range.endTime - range.startTime)) {
        media.pause();
        setStatusBoth("ended");
        frame.current = 0;
        return;
      }
      frame.current = requestAnimationFrame(step);
    };
    frame.current = requestAnimationFrame(step);
  }, [setStatusBoth, stopWatching]);

  const startAt = useCallback(
    async (media: HTMLVideoElement, range: PlayRequest, from: number, mine: number) => {
      try {
        // No seek to where the element already is: a fresh cut starts at 0, and this web view's
        // player has crashed on such redundant seeks of a MediaSource being set up.
        if (Math.abs(media.currentTime - from) > 0.001) media.currentTime = from;
        await media.play();
        if (mine !== attempt.current) return;
        setStatusBoth("playing");
        watch();
      } catch {
        if (mine !== attempt.current) return;
        setMessage(unplayableMediaMessage(range.mediaFilePath));
        setStatusBoth("error");
      }
    },
    [setStatusBoth, watch],
  );

  const begin = useCallback(
    async (range: PlayRequest) => {
      const mine = ++attempt.current;
      stopWatching();
      element.current?.pause();
      current.current = range;
      setRequest(range);
      setMessage("");
      setStatusBoth("checking");
      const problem = await mediaProblem(range.mediaFilePath);
      if (mine !== attempt.current) return;
      const media = element.current;
      if (problem !== null || !media) {
        setMessage(problem ?? unplayableMediaMessage(range.mediaFilePath));
        setStatusBoth("error");
        return;
      }
      dropPreview();
      const controller = new AbortController();
      fetching.current = controller;
      const unplayable = unplayableMediaMessage(range.mediaFilePath);
      let cut: LoadedPreview;
      try {
        cut = await loadPreview(
          media,
          range.mediaFilePath,
          range.startTime,
          range.endTime,
          controller.signal,
          {
            // A cut that breaks off while it plays (ffmpeg failed past its first bytes).
            onBroken: () => {
              if (mine !== attempt.current) return;
              stopWatching();
              media.pause();
              setMessage(unplayable);
              setStatusBoth("error");
            },
          },
        );
      } catch {
        cut = { ok: false, message: unplayable };
      }
      if (cut.ok) preview.current = cut.url;
      if (mine !== attempt.current) return;
      if (!cut.ok) {
        setMessage(cut.message);
        setStatusBoth("error");
        return;
      }
      try {
        await waitForMetadata(media);
      } catch {
        if (mine !== attempt.current) return;
        setMessage(unplayableMediaMessage(range.mediaFilePath));
        setStatusBoth("error");
        return;
      }
      if (mine !== attempt.current) return;
      setHasPicture(media.videoWidth > 0);
      await startAt(media, range, 0, mine);
    },
    [dropPreview, setStatusBoth, startAt, stopWatching],
  );

  const toggle = useCallback(
    (range: PlayRequest) => {
      const media = element.current;
      const same =
        current.current !== null &&
        current.current.key === range.key &&
        current.current.mediaFilePath === range.mediaFilePath &&
        current.current.startTime === range.startTime &&
        current.current.endTime === range.endTime;
      const state = statusRef.current;
      if (!same || !media || state === "error" || state === "idle") {
        void begin(range);
        return;
      }
      if (state === "playing") {
        ++attempt.current;
        stopWatching();
        media.pause();
        setStatusBoth("paused");
        return;
      }
      if (state === "checking") return;
      const from =
        state === "ended" || reachedEnd(media.currentTime, range.endTime - range.startTime)
          ? 0
          : media.currentTime;
      void startAt(media, range, from, ++attempt.current);
    },
    [begin, setStatusBoth, startAt, stopWatching],
  );

  const stop = useCallback(() => {
    ++attempt.current;
    stopWatching();
    element.current?.pause();
    element.current?.removeAttribute("src");
    dropPreview();
    current.current = null;
    setRequest(null);
    setMessage("");
    setStatusBoth("idle");
  }, [dropPreview, setStatusBoth, stopWatching]);

  const mediaRef = useCallback((media: HTMLVideoElement | null) => {
    element.current = media;
  }, []);

  useEffect(
    () => () => {
      stopWatching();
      element.current?.pause();
      dropPreview();
    },
    [dropPreview, stopWatching],
  );

  return useMemo(
    () => ({
      request,
      status,
      message,
      hasPicture,
      toggle,
      stop,
      isPlaying: (key: string) => status === "playing" && request?.key === key,
      mediaRef,
    }),
    [request, status, message, hasPicture, toggle, stop, mediaRef],
  );
}

/**
 * Space on a focused row plays or pauses its range. Only when the row itself has the focus:
 * Space on a button inside it keeps pressing that button.
 */
export function spaceToggles(playback: Pick<Playback, "toggle">, request: PlayRequest | null) {
  return (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== " " || event.target !== event.currentTarget || request === null) return;
    event.preventDefault();
    playback.toggle(request);
  };
}
