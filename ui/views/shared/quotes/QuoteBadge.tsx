// The quote check of one clip or soundbite: a small badge, the transcript's own words of the
// range on demand, and "Fix timing" when the quote is said elsewhere in the same transcript.

import { AlertTriangle, Check, CircleHelp, Clock, X } from "lucide-react";
import { useId, useState } from "react";
import { Button } from "../../../components";
import type { QuoteReport, QuoteStatus } from "../../../ai/quotes";
import { formatTimecode } from "../../../model/helpers";
import "./quotes.css";

const LOOKS: Record<QuoteStatus, { text: string; label: string; tone: string }> = {
  matches: { text: "Matches", label: "Quote matches the transcript", tone: "success" },
  close: { text: "Close", label: "Quote is close to the transcript", tone: "warning" },
  differs: { text: "Differs", label: "Quote differs from the transcript", tone: "error" },
  "no timing": {
    text: "No timing",
    label: "Quote not checked: the transcript has no word timing",
    tone: "muted",
  },
};

function Icon({ status }: { status: QuoteStatus }) {
  if (status === "matches") return <Check size={12} aria-hidden="true" />;
  if (status === "close") return <AlertTriangle size={12} aria-hidden="true" />;
  if (status === "differs") return <X size={12} aria-hidden="true" />;
  return <CircleHelp size={12} aria-hidden="true" />;
}

function clock(seconds: number): string {
  return formatTimecode(seconds).slice(0, 8);
}

export function QuoteBadge({
  report,
  onFixTiming,
}: {
  report: QuoteReport;
  /** Moves the item to `report.fix`'s times; without it no "Fix timing" is offered. */
  onFixTiming?: () => void;
}) {
  const [open, setOpen] = useState(false);
  const detailId = useId();
  const { check, fix } = report;
  const look = LOOKS[check.status];
  const explains = check.status === "close" || check.status === "differs";
  const badge = (
    <span className={`quote-badge quote-${look.tone}`}>
      <Icon status={check.status} />
      {look.text}
    </span>
  );
  return (
    <span className="quote-check">
      {explains ? (
        <button
          type="button"
          className="quote-badge-button"
          aria-label={`${look.label}. Show the transcript's words`}
          aria-expanded={open}
          aria-controls={detailId}
          onClick={() => setOpen((v) => !v)}
        >
          {badge}
        </button>
      ) : (
        <span role="img" aria-label={look.label}>
          {badge}
        </span>
      )}
      {fix && onFixTiming && (
        <Button
          size="sm"
          className="quote-fix"
          icon={<Clock size={12} aria-hidden="true" />}
          aria-label={`Fix timing: move to ${clock(fix.startTime)} – ${clock(fix.endTime)}`}
          onClick={onFixTiming}
        >
          Fix timing
        </Button>
      )}
      {explains && open && (
        <span className="quote-detail" id={detailId} role="note">
          <span className="quote-detail-heading">Transcript at these times</span>
          {check.rangeWords.length === 0 ? (
            <span className="quote-detail-empty">No words are spoken in this range.</span>
          ) : (
            <span className="quote-detail-text">
              {check.rangeWords.map((word, i) => (
                <span key={i}>
                  {i > 0 && " "}
                  {word.inQuote ? word.text : <mark>{word.text}</mark>}
                </span>
              ))}
            </span>
          )}
          {fix && (
            <span className="quote-detail-found mono">
              Said at {clock(fix.startTime)} – {clock(fix.endTime)}
            </span>
          )}
        </span>
      )}
    </span>
  );
}

/** The one line over a list: "All 42 quotes match the transcript". */
export function QuoteSummaryLine({ text, differs }: { text: string; differs: boolean }) {
  if (text === "") return null;
  return (
    <p className={`quote-summary ${differs ? "quote-summary-differs" : ""}`} role="status">
      {text}
    </p>
  );
}
