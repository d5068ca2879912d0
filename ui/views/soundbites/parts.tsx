// The smaller pieces of the soundbites view: the tabs, the run's progress and failure, and the
// line of counts with its filters and the way to clear every star.

import { AlertTriangle, Loader2, Sparkles, X } from "lucide-react";
import { useRef, type KeyboardEvent } from "react";
import { Button, ConfirmDialog } from "../../components";
import { formatDuration } from "../../model/helpers";
import { analyzingText } from "../../soundbites/controls";
import {
  emptyFilterText,
  type SoundbiteCounts,
  type SoundbiteFilter,
  type SoundbiteTab,
} from "../../soundbites/lists";
import { useAppStore } from "../../store";
import { ErrorNextStep } from "../shared/ErrorNextStep";

const TABS: { id: SoundbiteTab; label: string }[] = [
  { id: "segments", label: "Segments" },
  { id: "ai", label: "AI Soundbites" },
];

export function SoundbiteTabs(props: {
  tab: SoundbiteTab;
  onTab(tab: SoundbiteTab): void;
  generated: boolean;
}) {
  const refs = useRef(new Map<SoundbiteTab, HTMLButtonElement>());
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    event.preventDefault();
    const next: SoundbiteTab = props.tab === "segments" ? "ai" : "segments";
    props.onTab(next);
    refs.current.get(next)?.focus();
  };
  return (
    <div
      role="tablist"
      aria-label="Soundbite source"
      className="soundbite-tabs"
      onKeyDown={onKeyDown}
    >
      {TABS.map(({ id, label }) => (
        <button
          key={id}
          ref={(element) => {
            if (element) refs.current.set(id, element);
          }}
          type="button"
          role="tab"
          aria-selected={props.tab === id}
          tabIndex={props.tab === id ? 0 : -1}
          className="soundbite-tab"
          onClick={() => props.onTab(id)}
        >
          {id === "ai" && <Sparkles size={15} aria-hidden="true" />}
          {label}
          {id === "ai" && props.generated && <span className="tab-note">(generated)</span>}
        </button>
      ))}
    </div>
  );
}

export function AnalysisStatus(props: {
  busy: boolean;
  transcriptCount: number;
  error: string | null;
  onDismiss(): void;
}) {
  const statusMessage = useAppStore((s) => s.statusMessage);
  return (
    <>
      {props.busy && (
        <section className="card analyzing-panel" aria-live="polite">
          <Loader2 size={22} className="spinner" aria-hidden="true" />
          <div>
            <h2 className="card-title">Analyzing Soundbites</h2>
            <p className="text-secondary" role="status">
              {statusMessage !== "" ? statusMessage : analyzingText(props.transcriptCount)}
            </p>
          </div>
        </section>
      )}
      {props.error !== null && (
        <section className="card analysis-failed" role="alert">
          <AlertTriangle size={20} aria-hidden="true" />
          <div className="analysis-failed-body">
            <h2 className="card-title">Analysis Failed</h2>
            <p>{props.error}</p>
            <ErrorNextStep message={props.error} />
          </div>
          <Button size="sm" icon={<X size={14} aria-hidden="true" />} onClick={props.onDismiss}>
            Dismiss
          </Button>
        </section>
      )}
    </>
  );
}

function FilterChip(props: { active: boolean; label: string; onClick(): void }) {
  return (
    <button
      type="button"
      className={props.active ? "filter-chip active" : "filter-chip"}
      aria-pressed={props.active}
      onClick={props.onClick}
    >
      {props.label}
    </button>
  );
}

export function SoundbitesSummary(props: {
  counts: SoundbiteCounts;
  filter: SoundbiteFilter;
  onFilter(filter: SoundbiteFilter): void;
  /** The themes in use, each once; the filter to one of them (null: every theme). */
  themeNames: readonly string[];
  theme: string | null;
  onTheme(theme: string | null): void;
  /** Whether the clear confirmation is open (the list keyboard rests meanwhile). */
  confirming: boolean;
  onConfirmingChange(open: boolean): void;
}) {
  const clearAllStars = useAppStore((s) => s.clearAllStars);
  const { counts, filter, onFilter, confirming, onConfirmingChange: setConfirming } = props;
  return (
    <div className="soundbite-summary">
      <p className="summary-line">
        {counts.total} soundbites · {counts.starred} starred ·{" "}
        <span className="mono">{formatDuration(counts.starredSeconds)}</span>
      </p>
      <div className="summary-controls">
        <div className="chip-row" role="group" aria-label="Show">
          <FilterChip active={filter === "all"} label="All" onClick={() => onFilter("all")} />
          {counts.aiPicks > 0 && (
            <FilterChip
              active={filter === "ai-picks"}
              label={`AI (${counts.aiPicks})`}
              onClick={() => onFilter("ai-picks")}
            />
          )}
          <FilterChip
            active={filter === "my-picks"}
            label={`Mine (${counts.myPicks})`}
            onClick={() => onFilter("my-picks")}
          />
        </div>
        {props.themeNames.length > 0 && (
          <select
            className="theme-filter"
            aria-label="Theme"
            value={props.theme ?? ""}
            onChange={(event) =>
              props.onTheme(event.target.value === "" ? null : event.target.value)
            }
          >
            <option value="">All themes</option>
            {props.themeNames.map((name) => (
              <option key={name} value={name}>
                {name}
              </option>
            ))}
          </select>
        )}
        {counts.starred > 0 && (
          <Button size="sm" variant="ghost" onClick={() => setConfirming(true)}>
            Clear
          </Button>
        )}
        <span className="keyboard-hint text-muted">↑↓ navigate · P to pick</span>
      </div>
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        title="Clear all stars?"
        description="This resets every AI and user selection across all transcripts. There's no undo."
        confirmLabel="Clear all"
        variant="destructive"
        onConfirm={() => {
          clearAllStars();
          setConfirming(false);
        }}
      />
    </div>
  );
}

/** Said when the filters leave no soundbite: that nothing is there and how to add some. */
export function EmptyFilterNote({
  filter,
  theme,
}: {
  filter: SoundbiteFilter;
  theme: string | null;
}) {
  return (
    <p className="empty-filter text-secondary" role="status">
      {emptyFilterText(filter, theme)}
    </p>
  );
}
