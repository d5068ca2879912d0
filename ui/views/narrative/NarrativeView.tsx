// Review of one rough-cut version: its approach, themes and speaker balance, the sections and
// clips to reorder by mouse or keyboard, reserve material to pull in, undo, versions and a
// revision asked for in plain words.

import { ArrowLeft, ArrowRight, Loader2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { Button, Card } from "../../components";
import { modeOf } from "../../model/helpers";
import type { Clip, Narrative, Project } from "../../model/types";
import { appStore, selectCurrentProject, useAppStore } from "../../store";
import { PlayerPanel } from "../shared/playback/PlayerPanel";
import { cutAhead } from "../../playback/effects/cutAhead";
import { aheadOf } from "../../playback/model/ahead";
import { usePlayback } from "../shared/playback/usePlayback";
import { ClipToolsContext, clipRequest, type ClipToolsValue } from "./ClipTools";
import { NarrativeHeader } from "./NarrativeHeader";
import { NarrativeOverview } from "./NarrativeOverview";
import { NarrativeQuotes } from "./NarrativeQuotes";
import { RefineBox } from "./RefineBox";
import { ReservePanel, type ReserveTab } from "./ReservePanel";
import { SectionList } from "./SectionList";
import { locateKey, type Reorder } from "./model/focus";
import { movedWords } from "./model/moveWords";
import type { InsertMode } from "./model/reserve";
import { targetLine } from "./model/targetLine";
import { versionKey } from "./model/undoHistory";
import { useCutOffer } from "./useCutOffer";
import { useNarrativeEdits } from "./useNarrativeEdits";
import { useNarrativeKeyboard } from "./useNarrativeKeyboard";
import "./narrative.css";
import { ErrorNextStep } from "../shared/ErrorNextStep";

const HINT = "\u2191\u2193 navigate \u00b7 Enter expand/collapse \u00b7 Alt+\u2191\u2193 reorder";

function toggled(set: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(set);
  if (!next.delete(id)) next.add(id);
  return next;
}

function allSections(narrative: Narrative | undefined): ReadonlySet<string> {
  return new Set(narrative?.sections.map((section) => section.id) ?? []);
}

/** The expanded sections: all of them whenever another version becomes the shown one. */
function useExpansion(shownKey: string | null, narrative: Narrative | undefined) {
  const [state, setState] = useState(() => ({ key: shownKey, ids: allSections(narrative) }));
  let current = state;
  if (state.key !== shownKey) {
    current = { key: shownKey, ids: allSections(narrative) };
    setState(current);
  }
  const change = useCallback(
    (update: (ids: ReadonlySet<string>) => ReadonlySet<string>) =>
      setState((previous) => ({ key: previous.key, ids: update(previous.ids) })),
    [],
  );
  return [current.ids, change] as const;
}

function BottomButtons({ project, shown }: { project: Project; shown: boolean }) {
  const setView = useAppStore((s) => s.setView);
  const both = modeOf(project) === "both";
  return (
    <div className="view-actions">
      <Button
        icon={<ArrowLeft size={16} aria-hidden="true" />}
        onClick={() => setView("create-narrative")}
      >
        Back
      </Button>
      {shown && both && (
        <>
          <Button onClick={() => setView("export")}>Skip to Export</Button>
          <Button variant="primary" onClick={() => setView("soundbites")}>
            Continue to Selects
            <ArrowRight size={16} aria-hidden="true" />
          </Button>
        </>
      )}
      {shown && !both && (
        <Button variant="primary" onClick={() => setView("export")}>
          Export
          <ArrowRight size={16} aria-hidden="true" />
        </Button>
      )}
    </div>
  );
}

export function NarrativeView() {
  const project = useAppStore(selectCurrentProject);
  const isGenerating = useAppStore((s) => s.isGenerating);
  const narrativeCount = project?.narratives.length ?? 0;
  const index = project?.currentNarrativeIndex ?? -1;
  const narrative = project?.narratives[index];
  const shownKey = project && narrative ? versionKey(project.id, index, narrative) : null;

  const edits = useNarrativeEdits();
  const [expanded, changeExpanded] = useExpansion(shownKey, narrative);
  const [rationale, setRationale] = useState<ReadonlySet<string>>(new Set());
  const [refineText, setRefineText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [reserveOpen, setReserveOpen] = useState(false);
  const [reserveTab, setReserveTab] = useState<ReserveTab>("sections");
  const [warning, setWarning] = useState<string | null>(null);
  const [dragging, setDragging] = useState(false);
  const [announcement, setAnnouncement] = useState("");
  const playback = usePlayback();
  const transcripts = project?.transcripts;
  const { fixClipTiming, fixAllTimings } = edits;
  const tools = useMemo<ClipToolsValue | null>(
    () =>
      transcripts
        ? {
            transcripts,
            playback,
            onFixTiming: (clip, report) => {
              if (report.fix) fixClipTiming(clip.id, report.fix);
            },
          }
        : null,
    [transcripts, playback, fixClipTiming],
  );
  const playClip = useCallback(
    (clip: Clip) => {
      if (transcripts) playback.toggle(clipRequest(transcripts, clip));
    },
    [transcripts, playback],
  );

  useEffect(() => {
    const state = appStore.getState();
    if (state.currentProject()?.narratives.length === 0 && !state.isGenerating) {
      state.setView("create-narrative");
    }
  }, [narrativeCount]);

  const toggleSection = useCallback(
    (id: string) => changeExpanded((ids) => toggled(ids, id)),
    [changeExpanded],
  );
  const toggleRationale = useCallback((id: string) => setRationale((ids) => toggled(ids, id)), []);
  const sections = narrative?.sections;
  const reorder = useCallback(
    (change: Reorder) => {
      if (sections) {
        const s = sections.findIndex(
          (section) => section.id === (change.kind === "clips" ? change.sectionId : null),
        );
        const item =
          change.kind === "sections"
            ? { kind: "section" as const, section: change.from }
            : { kind: "clip" as const, section: s, clip: change.from };
        setAnnouncement(movedWords(sections, item, change.to));
      }
      if (change.kind === "sections") edits.reorderSections(change.from, change.to);
      else edits.reorderClips(change.sectionId, change.from, change.to);
    },
    [edits, sections],
  );
  const [focused, focus] = useNarrativeKeyboard({
    sections: narrative?.sections ?? [],
    expanded,
    enabled: narrative !== undefined && !isGenerating && !dragging,
    onToggle: toggleSection,
    onReorder: reorder,
    onPlayClip: playClip,
  });
  useCutOffer(focused, edits.addClip);
  // A focused clip's range and its neighbours' (across sections) are cut before they are pressed.
  useEffect(() => {
    const sections = narrative?.sections;
    const at = sections ? locateKey(sections, focused) : null;
    if (!sections || !transcripts || at?.kind !== "clip") return;
    const clips = sections.flatMap((section) => section.clips);
    const before = sections.slice(0, at.section).reduce((n, s) => n + s.clips.length, 0);
    const requestAt = (i: number) => {
      const clip = clips[i];
      return clip && clipRequest(transcripts, clip);
    };
    void cutAhead(aheadOf(requestAt, before + at.clip));
  }, [focused, narrative, transcripts]);

  const addSection = (i: number, mode: InsertMode) => {
    const result = edits.addReserveSection(i, mode);
    setWarning(result?.warning ?? null);
    if (!result) return;
    changeExpanded((ids) => new Set(ids).add(result.sectionId));
  };
  const addClip = (i: number, mode: InsertMode) => {
    setWarning(edits.addReserveClip(i, mode)?.warning ?? null);
  };
  const send = async (text: string) => {
    setError(null);
    const outcome = await appStore.getState().refineNarrative(text, narrative);
    if (outcome.status === "refined") setRefineText("");
    if (outcome.status === "failed") setError(outcome.message);
  };

  if (!project) return null;
  const target = targetLine(project.lastNarrativeConfig, narrative?.totalDurationSeconds);
  const reserveSections = narrative?.reserveSections ?? [];
  const reserveClips = narrative?.reserveClips ?? [];
  return (
    <div className="view narrative-view">
      <NarrativeHeader
        projectName={project.name}
        narratives={project.narratives}
        currentIndex={index}
        canUndo={edits.canUndo}
        onUndo={edits.undo}
        onChooseVersion={(i) => appStore.getState().setCurrentNarrative(i)}
      />
      <p className="target-line">
        <span className="mono">{target.text}</span>
        {target.badge && <span className="chip chip-warning">{target.badge}</span>}
      </p>
      {narrative && isGenerating && (
        <Card className="refining-panel" role="status">
          <h2 className="card-title">
            <Loader2 size={18} className="spinner" aria-hidden="true" /> Refining Narrative
          </h2>
          <p className="text-secondary">Revising the documentary based on your feedback...</p>
        </Card>
      )}
      {narrative && !isGenerating && error !== null && (
        <div className="alert-box" role="alert">
          <h2>Generation Failed</h2>
          <p>{error}</p>
          <ErrorNextStep message={error} />
          <button
            type="button"
            className="link-button"
            onClick={() => {
              setError(null);
              if (refineText.trim() !== "") void send(refineText);
            }}
          >
            Try again
          </button>
        </div>
      )}
      {narrative && !isGenerating && (
        <>
          <NarrativeOverview narrative={narrative} />
          <NarrativeQuotes
            sections={narrative.sections}
            transcripts={project.transcripts}
            onFixAll={() => fixAllTimings(project.transcripts)}
          />
          <p className="keyboard-hint text-muted">{HINT}</p>
          <ClipToolsContext.Provider value={tools}>
            <SectionList
              sections={narrative.sections}
              expanded={expanded}
              rationaleShown={rationale}
              focused={focused}
              frameRate={project.settings.frameRate}
              onToggle={toggleSection}
              onToggleRationale={toggleRationale}
              onFocusItem={focus}
              onReorderSections={edits.reorderSections}
              onReorderClips={edits.reorderClips}
              onDragging={setDragging}
              onAnnounce={setAnnouncement}
            />
          </ClipToolsContext.Provider>
          {/* The view's one live region: every lift, move and drop is read here. */}
          <p className="sr-only reorder-status" role="status" aria-live="polite">
            {announcement}
          </p>
          <PlayerPanel playback={playback} />
          {(reserveSections.length > 0 || reserveClips.length > 0 || warning !== null) && (
            <ReservePanel
              sections={reserveSections}
              clips={reserveClips}
              open={reserveOpen}
              onOpenChange={setReserveOpen}
              tab={reserveTab}
              onTab={setReserveTab}
              warning={warning}
              onDismissWarning={() => setWarning(null)}
              onAddSection={addSection}
              onAddClip={addClip}
            />
          )}
          <RefineBox
            text={refineText}
            onText={setRefineText}
            busy={isGenerating}
            onSend={() => void send(refineText)}
          />
        </>
      )}
      <BottomButtons project={project} shown={narrative !== undefined} />
    </div>
  );
}
