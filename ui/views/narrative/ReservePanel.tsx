// Material the model left out, offered for insertion at its suggested place or at the end.

import { Archive, ChevronDown, ChevronRight } from "lucide-react";
import { Button } from "../../components";
import { formatDuration } from "../../model/helpers";
import type { ReserveClip, ReserveSection } from "../../model/types";
import { reserveCountText, type InsertMode } from "./model/reserve";

export type ReserveTab = "sections" | "clips";

export interface ReservePanelProps {
  sections: readonly ReserveSection[];
  clips: readonly ReserveClip[];
  open: boolean;
  onOpenChange(open: boolean): void;
  tab: ReserveTab;
  onTab(tab: ReserveTab): void;
  warning: string | null;
  onDismissWarning(): void;
  onAddSection(index: number, mode: InsertMode): void;
  onAddClip(index: number, mode: InsertMode): void;
}

function ReserveSectionEntry({
  entry,
  onAdd,
}: {
  entry: ReserveSection;
  onAdd(mode: InsertMode): void;
}) {
  const placement = entry.suggestedPlacement ?? "";
  return (
    <li className="reserve-entry">
      <h4 className="reserve-title">{entry.title}</h4>
      {entry.description && <p className="reserve-description">{entry.description}</p>}
      <p className="reserve-why">Why cut: {entry.whyCut}</p>
      {placement !== "" && <p className="reserve-placement">→ {placement}</p>}
      {(entry.clips ?? []).length > 0 && (
        <ul className="reserve-clips">
          {(entry.clips ?? []).map((clip, i) => (
            <li key={i}>
              <span className="clip-speaker">{clip.speakerName}</span>{" "}
              <span className="mono text-muted">{formatDuration(clip.durationSeconds)}</span>{" "}
              <span className="reserve-quote">&ldquo;{clip.quoteText}&rdquo;</span>
            </li>
          ))}
        </ul>
      )}
      <div className="reserve-actions">
        {placement !== "" && (
          <Button size="sm" title={placement} onClick={() => onAdd("suggested")}>
            Add at position
          </Button>
        )}
        <Button size="sm" variant="ghost" onClick={() => onAdd("end")}>
          Add to end
        </Button>
      </div>
    </li>
  );
}

function ReserveClipEntry({ entry, onAdd }: { entry: ReserveClip; onAdd(mode: InsertMode): void }) {
  const placement = entry.suggestedPlacement ?? "";
  return (
    <li className="reserve-entry">
      <p className="clip-meta">
        <span className="clip-speaker">{entry.speakerName}</span>
        <span className="clip-file mono">{entry.sourceFileName}</span>
        <span className="mono text-muted">{formatDuration(entry.durationSeconds)}</span>
      </p>
      <p className="reserve-quote">&ldquo;{entry.quoteText}&rdquo;</p>
      <p className="reserve-why">Why cut: {entry.whyCut}</p>
      <p className="reserve-placement">→ {placement}</p>
      <div className="reserve-actions">
        <Button size="sm" title={placement} onClick={() => onAdd("suggested")}>
          Add at position
        </Button>
        <Button size="sm" variant="ghost" onClick={() => onAdd("end")}>
          Add to end
        </Button>
      </div>
    </li>
  );
}

export function ReservePanel({
  sections,
  clips,
  open,
  onOpenChange,
  tab,
  onTab,
  warning,
  onDismissWarning,
  onAddSection,
  onAddClip,
}: ReservePanelProps) {
  const count = reserveCountText(sections.length, clips.length);
  const tabs: [ReserveTab, string][] = [
    ["sections", `Sections (${sections.length})`],
    ["clips", `Clips (${clips.length})`],
  ];
  return (
    <section className="card reserve-panel" aria-label="Reserve Material">
      <button
        type="button"
        className="reserve-header"
        aria-expanded={open}
        onClick={() => onOpenChange(!open)}
      >
        {open ? (
          <ChevronDown size={18} aria-hidden="true" />
        ) : (
          <ChevronRight size={18} aria-hidden="true" />
        )}
        <Archive size={16} aria-hidden="true" />
        <span className="reserve-heading">Reserve Material</span>
        {count !== "" && <span className="chip">{count}</span>}
      </button>
      {open && (
        <div className="reserve-body">
          {warning !== null && (
            <p className="reserve-warning text-warning" role="status">
              {warning}{" "}
              <button type="button" className="link-button" onClick={onDismissWarning}>
                dismiss
              </button>
            </p>
          )}
          <div className="tab-list" role="tablist" aria-label="Reserve material">
            {tabs.map(([id, label]) => (
              <button
                key={id}
                type="button"
                role="tab"
                id={`reserve-tab-${id}`}
                className="tab"
                aria-selected={tab === id}
                aria-controls="reserve-tab-panel"
                onClick={() => onTab(id)}
              >
                {label}
              </button>
            ))}
          </div>
          <div id="reserve-tab-panel" role="tabpanel" aria-labelledby={`reserve-tab-${tab}`}>
            {tab === "sections" ? (
              sections.length === 0 ? (
                <p className="text-muted reserve-empty">No reserve sections</p>
              ) : (
                <ul className="reserve-list">
                  {sections.map((entry, i) => (
                    <ReserveSectionEntry
                      key={i}
                      entry={entry}
                      onAdd={(mode) => onAddSection(i, mode)}
                    />
                  ))}
                </ul>
              )
            ) : clips.length === 0 ? (
              <p className="text-muted reserve-empty">No reserve clips</p>
            ) : (
              <ul className="reserve-list">
                {clips.map((entry, i) => (
                  <ReserveClipEntry key={i} entry={entry} onAdd={(mode) => onAddClip(i, mode)} />
                ))}
              </ul>
            )}
          </div>
        </div>
      )}
    </section>
  );
}
