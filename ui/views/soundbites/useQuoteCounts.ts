// The quote summary's counts: every soundbite on the tab checked against its transcript's
// words. Checks are kept per record, so after a change only the changed ones run again; but the
// first showing of a project of a hundred hours checks thousands of soundbites, which held the
// page for half a second. What does not fit in a few milliseconds is checked after the view is
// drawn, in steps with turns of the page between them.

import { useEffect, useMemo, useState } from "react";
import { countStatuses, type QuoteCounts, type QuoteStatus } from "../../ai/quotes";
import { nextTurn } from "../../model/pageTurn";
import type { Soundbite, Transcript } from "../../model/types";
import { soundbitesOnTab, type SoundbiteTab } from "../../soundbites/lists";
import { soundbiteReportOf } from "../shared/quotes/reportCache";

/** Time the view's own render may spend checking before the rest waits for later turns. */
export const CHECK_IN_RENDER_MS = 12;
const STEP_MS = 8;

/**
 * Each soundbite on the tab with its own transcript alone, which is all its check reads: the
 * check then does not look its transcript up among a hundred others for each soundbite.
 */
function* soundbitesOf(
  transcripts: readonly Transcript[],
  tab: SoundbiteTab,
): Generator<[readonly Transcript[], Soundbite]> {
  for (const transcript of transcripts) {
    const own = [transcript];
    for (const soundbite of soundbitesOnTab(transcript, tab)) yield [own, soundbite];
  }
}

/** The counts when every check is done within `budgetMs` (the rest stays cached); else null. */
function countWithin(
  transcripts: readonly Transcript[],
  tab: SoundbiteTab,
  budgetMs: number,
): QuoteCounts | null {
  const start = performance.now();
  const statuses: QuoteStatus[] = [];
  for (const [own, soundbite] of soundbitesOf(transcripts, tab)) {
    statuses.push(soundbiteReportOf(own, soundbite).check.status);
    if (performance.now() - start > budgetMs) return null;
  }
  return countStatuses(statuses);
}

async function countInSteps(
  transcripts: readonly Transcript[],
  tab: SoundbiteTab,
  stopped: () => boolean,
): Promise<QuoteCounts | null> {
  const all = [...soundbitesOf(transcripts, tab)];
  let since = performance.now();
  for (const [own, soundbite] of all) {
    if (stopped()) return null;
    soundbiteReportOf(own, soundbite);
    if (performance.now() - since >= STEP_MS) {
      await nextTurn();
      since = performance.now();
    }
  }
  return countWithin(transcripts, tab, Infinity);
}

interface Counted {
  transcripts: readonly Transcript[];
  tab: SoundbiteTab;
  counts: QuoteCounts;
}

/** The counts, or null while the checks of a large project are still being made. */
export function useQuoteCounts(
  transcripts: readonly Transcript[],
  tab: SoundbiteTab,
  budgetMs = CHECK_IN_RENDER_MS,
): QuoteCounts | null {
  const now = useMemo(() => countWithin(transcripts, tab, budgetMs), [transcripts, tab, budgetMs]);
  const [later, setLater] = useState<Counted | null>(null);
  useEffect(() => {
    if (now !== null) return;
    let stopped = false;
    void countInSteps(transcripts, tab, () => stopped).then((counts) => {
      if (counts !== null && !stopped) setLater({ transcripts, tab, counts });
    });
    return () => {
      stopped = true;
    };
  }, [now, transcripts, tab]);
  if (now !== null) return now;
  return later !== null && later.transcripts === transcripts && later.tab === tab
    ? later.counts
    : null;
}
