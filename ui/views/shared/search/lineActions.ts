// What the results' buttons do, reading the store and the shown view's offers at the moment
// of the click.

import { sentenceRange, type Query } from "../../../model/search";
import type { Segment, Transcript } from "../../../model/types";
import type { PlayRequest } from "../../../playback/model/media";
import { isLineStarred, type StarredLine } from "../../../soundbites/starLine";
import { appStore } from "../../../store";
import { requestRead, searchTargets } from "./searchTargets";

export function playRequestOf(transcript: Transcript, segment: Segment, speaker: string) {
  const request: PlayRequest = {
    key: `search:${transcript.id}/${segment.id}`,
    mediaFilePath: transcript.mediaFilePath,
    startTime: segment.startTime,
    endTime: segment.endTime,
    title: `${speaker}: ${segment.text}`,
  };
  return request;
}

function lineOf(segment: Segment, speaker: string, query: Query): StarredLine {
  const sentence = sentenceRange(segment, query);
  return { speakerId: segment.speakerId, speakerName: speaker, ...sentence };
}

/** Opens the transcripts view with the transcript's reader at the line. */
export function readLine(transcript: Transcript, segment: Segment) {
  requestRead({ transcriptId: transcript.id, segmentId: segment.id });
  appStore.getState().setView("transcripts");
}

/** The title of the section the line's sentence went to, or null. */
export function addLineToCut(
  transcript: Transcript,
  segment: Segment,
  speaker: string,
  query: Query,
): string | null {
  const cut = searchTargets.getState().cut;
  if (!cut) return null;
  const line = lineOf(segment, speaker, query);
  return cut.addToCut({
    transcriptId: transcript.id,
    sourceFileName: transcript.sourceFileName,
    speakerName: speaker,
    text: line.text,
    startTime: line.startTime,
    endTime: line.endTime,
  });
}

export function starLineNow(
  transcript: Transcript,
  segment: Segment,
  speaker: string,
  query: Query,
): boolean {
  const target = searchTargets.getState().star;
  if (!target) return false;
  appStore.getState().starOrAddSoundbite(transcript.id, lineOf(segment, speaker, query), target);
  return true;
}

export function lineStarred(transcript: Transcript, segment: Segment, query: Query): boolean {
  const target = searchTargets.getState().star;
  if (!target) return false;
  const current = appStore
    .getState()
    .currentProject()
    ?.transcripts.find((t) => t.id === transcript.id);
  return current ? isLineStarred(current, target, lineOf(segment, "", query)) : false;
}
