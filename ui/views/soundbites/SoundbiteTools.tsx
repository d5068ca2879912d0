// The quote check and play control of each soundbite row, fed through two contexts: the view's
// tools, which stay the same while the view lives, and each group's own transcript. A star or a
// fixed clip then redraws the tools of the rows of one transcript, not of every row of a long
// project. Each row's element is kept per soundbite record, so the memoised rows still redraw
// only when their own soundbite or transcript changes.

import { createContext, useContext, useMemo, type ReactElement } from "react";
import type { QuoteReport } from "../../ai/quotes";
import type { Soundbite, Transcript } from "../../model/types";
import type { PlayRequest } from "../../playback/model/media";
import { PlayButton } from "../shared/playback/PlayButton";
import type { Playback } from "../shared/playback/usePlayback";
import { QuoteBadge } from "../shared/quotes/QuoteBadge";
import { soundbiteReportOf } from "../shared/quotes/reportCache";

export interface SoundbiteToolsValue {
  playback: Playback;
  onFixTiming(transcriptId: string, soundbite: Soundbite, report: QuoteReport): void;
}

export const SoundbiteToolsContext = createContext<SoundbiteToolsValue | null>(null);

/** The transcript whose soundbites a group lists: their quotes are checked against its words. */
export const GroupTranscriptContext = createContext<Transcript | null>(null);

/** The soundbite's range in its transcript's media file ("" when the transcript is gone). */
export function soundbiteRequest(
  transcripts: readonly Transcript[],
  transcriptId: string,
  soundbite: Soundbite,
): PlayRequest {
  const transcript = transcripts.find((t) => t.id === transcriptId);
  return {
    // The same id may name a segment and a model's soundbite of one transcript.
    key: `${transcriptId}/${soundbite.id}`,
    mediaFilePath: transcript?.mediaFilePath ?? "",
    startTime: soundbite.startTime,
    endTime: soundbite.endTime,
    title: soundbite.text,
  };
}

function SoundbiteTools({
  transcriptId,
  soundbite,
}: {
  transcriptId: string;
  soundbite: Soundbite;
}) {
  const tools = useContext(SoundbiteToolsContext);
  const transcript = useContext(GroupTranscriptContext);
  const transcripts = useMemo(() => (transcript ? [transcript] : undefined), [transcript]);
  const report = useMemo(
    () => (transcripts ? soundbiteReportOf(transcripts, soundbite) : null),
    [transcripts, soundbite],
  );
  const request = useMemo(
    () => (transcripts ? soundbiteRequest(transcripts, transcriptId, soundbite) : null),
    [transcripts, transcriptId, soundbite],
  );
  if (!tools || !report || !request) return null;
  return (
    <span className="soundbite-tools">
      <QuoteBadge
        report={report}
        onFixTiming={() => tools.onFixTiming(transcriptId, soundbite, report)}
      />
      <PlayButton
        playback={tools.playback}
        request={request}
        label={`soundbite of ${soundbite.speakerName} at ${soundbite.startTime.toFixed(1)}s`}
      />
    </span>
  );
}

// Elements are descriptions, so one may be given again on every render of its row.
const elements = new WeakMap<Soundbite, { transcriptId: string; element: ReactElement }>();

/** The tools element of a soundbite row, the same one while the soundbite's record lives. */
export function soundbiteTools(transcriptId: string, soundbite: Soundbite): ReactElement {
  const known = elements.get(soundbite);
  if (known && known.transcriptId === transcriptId) return known.element;
  const element = <SoundbiteTools transcriptId={transcriptId} soundbite={soundbite} />;
  elements.set(soundbite, { transcriptId, element });
  return element;
}
