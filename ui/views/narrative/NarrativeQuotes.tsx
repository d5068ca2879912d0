// The line over the cut that says how many of its quotes the transcripts confirm, and "Fix
// all" while some differing quotes are said elsewhere in their transcripts.

import { Clock } from "lucide-react";
import { memo, useMemo } from "react";
import { countStatuses, quoteSummary } from "../../ai/quotes";
import { Button } from "../../components";
import type { Section, Transcript } from "../../model/types";
import { QuoteSummaryLine } from "../shared/quotes/QuoteBadge";
import { clipReportOf } from "../shared/quotes/reportCache";

export const NarrativeQuotes = memo(function NarrativeQuotes({
  sections,
  transcripts,
  onFixAll,
}: {
  sections: readonly Section[];
  transcripts: readonly Transcript[];
  onFixAll(): void;
}) {
  const { counts, fixable } = useMemo(() => {
    const reports = sections.flatMap((section) =>
      section.clips.map((clip) => clipReportOf(transcripts, clip)),
    );
    return {
      counts: countStatuses(reports.map((report) => report.check.status)),
      fixable: reports.filter((report) => report.fix !== null).length,
    };
  }, [sections, transcripts]);
  const text = quoteSummary(counts);
  if (text === "") return null;
  return (
    <div className="quote-summary-row">
      <QuoteSummaryLine text={text} differs={counts.differs > 0} />
      {fixable > 0 && (
        <Button
          size="sm"
          icon={<Clock size={14} aria-hidden="true" />}
          aria-label={`Fix all: move ${fixable} ${fixable === 1 ? "clip" : "clips"} to where ${fixable === 1 ? "its quote is" : "their quotes are"} said`}
          onClick={onFixAll}
        >
          Fix all
        </Button>
      )}
    </div>
  );
});
