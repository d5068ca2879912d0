// Quote reports kept per item record and per transcript word list: records are replaced,
// never changed, so a report stays right while both live. A reorder, a star or one fixed clip
// then checks again only the rows whose record changed, not a whole 300-row list.

import { reportClip, reportSoundbite, type QuoteReport } from "../../../ai/quotes";
import type { Clip, Soundbite, Transcript, Word } from "../../../model/types";

const NO_WORDS: readonly Word[] = [];
const cache = new WeakMap<readonly Word[], WeakMap<object, QuoteReport>>();

function cached(
  transcripts: readonly Transcript[],
  transcriptId: string,
  item: object,
  make: () => QuoteReport,
): QuoteReport {
  // A report reads nothing of the transcript but its words (and finds it by id).
  const words = transcripts.find((t) => t.id === transcriptId)?.words ?? NO_WORDS;
  let reports = cache.get(words);
  if (!reports) {
    reports = new WeakMap();
    cache.set(words, reports);
  }
  let report = reports.get(item);
  if (!report) {
    report = make();
    reports.set(item, report);
  }
  return report;
}

export function clipReportOf(transcripts: readonly Transcript[], clip: Clip): QuoteReport {
  return cached(transcripts, clip.transcriptId, clip, () => reportClip(transcripts, clip));
}

export function soundbiteReportOf(
  transcripts: readonly Transcript[],
  soundbite: Soundbite,
): QuoteReport {
  return cached(transcripts, soundbite.transcriptId, soundbite, () =>
    reportSoundbite(transcripts, soundbite),
  );
}
