// The quote check and play control of each clip row. The view provides what every row needs
// (the transcripts, the player, the fix) once through a context, so the sections and clip
// lists between them stay as they are.

import { createContext, useContext, useMemo } from "react";
import type { QuoteReport } from "../../ai/quotes";
import type { Clip, Transcript } from "../../model/types";
import type { PlayRequest } from "../../playback/model/media";
import { PlayButton } from "../shared/playback/PlayButton";
import type { Playback } from "../shared/playback/usePlayback";
import { QuoteBadge } from "../shared/quotes/QuoteBadge";
import { clipReportOf } from "../shared/quotes/reportCache";

export interface ClipToolsValue {
  transcripts: readonly Transcript[];
  playback: Playback;
  onFixTiming(clip: Clip, report: QuoteReport): void;
}

export const ClipToolsContext = createContext<ClipToolsValue | null>(null);

/** The range of a clip in its transcript's media file ("" when the transcript is gone). */
export function clipRequest(transcripts: readonly Transcript[], clip: Clip): PlayRequest {
  const transcript = transcripts.find((t) => t.id === clip.transcriptId);
  return {
    key: clip.id,
    mediaFilePath: transcript?.mediaFilePath ?? "",
    startTime: clip.startTime,
    endTime: clip.endTime,
    title: clip.quoteText,
  };
}

export function ClipTools({ clip, label }: { clip: Clip; label: string }) {
  const tools = useContext(ClipToolsContext);
  const transcripts = tools?.transcripts;
  const report = useMemo(
    () => (transcripts ? clipReportOf(transcripts, clip) : null),
    [transcripts, clip],
  );
  const request = useMemo(
    () => (transcripts ? clipRequest(transcripts, clip) : null),
    [transcripts, clip],
  );
  if (!tools || !report || !request) return null;
  return (
    <span className="clip-tools">
      <QuoteBadge report={report} onFixTiming={() => tools.onFixTiming(clip, report)} />
      <PlayButton playback={tools.playback} request={request} label={`clip ${label}`} />
    </span>
  );
}
