// Selects: every interview as a list of soundbites, the raw segments on one tab and a model's
// run on the other, starred by mouse or keyboard and filtered to the picks.

import { ArrowLeft, ArrowRight, Download } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { defaultModelChoice, effectiveChoice } from "../../ai/models";
import { quoteSummary, type QuoteReport } from "../../ai/quotes";
import { makeSegmentVersion } from "../../ai/soundbites/segmentVersion";
import { Button } from "../../components";
import { modeOf } from "../../model/helpers";
import type { Project, Soundbite } from "../../model/types";
import { generateProjectThemes } from "../../soundbites/effects/themes";
import {
  countListed,
  countSoundbites,
  hasModelVersion,
  soundbitesOnTab,
  starTarget,
  transcriptsWithoutVersions,
  visibleRows,
  type SoundbiteFilter,
  type SoundbiteTab,
} from "../../soundbites/lists";
import { currentThemes, themeNames, themeTest } from "../../soundbites/themes";
import { appStore, callModel, selectCurrentProject, useAppStore } from "../../store";
import { PlayerPanel } from "../shared/playback/PlayerPanel";
import { cutAhead } from "../../playback/effects/cutAhead";
import { aheadOf } from "../../playback/model/ahead";
import { usePlayback } from "../shared/playback/usePlayback";
import { QuoteSummaryLine } from "../shared/quotes/QuoteBadge";
import { useListKeyboard } from "../shared/useListKeyboard";
import { useModelAccess } from "../shared/useModelAccess";
import { useRowWindow } from "../shared/useRowWindow";
import { offerStar } from "../shared/search/searchTargets";
import { AnalysisStatus, EmptyFilterNote, SoundbitesSummary, SoundbiteTabs } from "./parts";
import { OptionsPanel, type RunOptions } from "./OptionsPanel";
import { useQuoteCounts } from "./useQuoteCounts";
import {
  SoundbiteToolsContext,
  soundbiteRequest,
  type SoundbiteToolsValue,
} from "./SoundbiteTools";
import { TranscriptGroup } from "./TranscriptGroup";
import "./soundbites.css";

const rowKey = (transcriptId: string, soundbiteId: string) => `${transcriptId}/${soundbiteId}`;

/** Controls that Space presses or ticks keep it. */
function answersSpace(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLElement &&
    target.closest("button, a[href], summary, input, select, textarea") !== null
  );
}

function moveSoundbite(transcriptId: string, soundbite: Soundbite, report: QuoteReport) {
  if (report.fix) appStore.getState().moveSoundbite(transcriptId, soundbite.id, report.fix);
}

function addSegmentVersions() {
  const state = appStore.getState();
  const project = state.currentProject();
  if (!project) return;
  for (const transcript of transcriptsWithoutVersions(project.transcripts)) {
    state.addSoundbiteVersion(transcript.id, makeSegmentVersion(transcript));
  }
}

function BottomButtons({ project, hasSoundbites }: { project: Project; hasSoundbites: boolean }) {
  const setView = useAppStore((s) => s.setView);
  const mode = modeOf(project);
  const hasNarratives = project.narratives.length > 0;
  return (
    <div className="soundbite-actions">
      <Button
        icon={<ArrowLeft size={16} aria-hidden="true" />}
        onClick={() => setView(mode === "both" && hasNarratives ? "narrative" : "transcripts")}
      >
        Back
      </Button>
      <div className="button-row">
        {(mode === "ai-cut" || mode === "both") && !hasNarratives && (
          <Button onClick={() => setView("create-narrative")}>
            Create Narrative
            <ArrowRight size={16} aria-hidden="true" />
          </Button>
        )}
        <Button
          variant="primary"
          disabled={!hasSoundbites}
          icon={<Download size={16} aria-hidden="true" />}
          onClick={() => setView("export")}
        >
          Export
        </Button>
      </div>
    </div>
  );
}

function SoundbitesContent({ project }: { project: Project }) {
  const isAnalyzing = useAppStore((s) => s.isAnalyzing);
  const keys = useModelAccess();
  const toggleSelection = useAppStore((s) => s.toggleSoundbiteSelection);
  const [tab, setTab] = useState<SoundbiteTab>("segments");
  const [filter, setFilter] = useState<SoundbiteFilter>("all");
  const [themeChoice, setThemeChoice] = useState<string | null>(null);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set());
  const [error, setError] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [options, setOptions] = useState<RunOptions>(() => ({
    modelChoice: defaultModelChoice(keys),
    range: [5, 30],
    autoSelect: true,
    withThemes: true,
    aiLength: false,
  }));
  const { transcripts } = project;
  const themes = useMemo(() => currentThemes(project), [project]);
  const names = useMemo(() => themeNames(themes), [themes]);
  // A theme no longer in the grouping in use (a new grouping was made) filters nothing.
  const theme = themeChoice !== null && names.includes(themeChoice) ? themeChoice : null;
  const inTheme = useMemo(() => themeTest(themes, theme), [themes, theme]);

  const expanded = useMemo(
    () => new Set(transcripts.filter((t) => !collapsed.has(t.id)).map((t) => t.id)),
    [transcripts, collapsed],
  );
  const rows = useMemo(
    () => visibleRows(transcripts, tab, filter, expanded, inTheme),
    [transcripts, tab, filter, expanded, inTheme],
  );
  const order = useMemo(
    () => rows.map((row) => rowKey(row.transcriptId, row.soundbite.id)),
    [rows],
  );
  const counts = useMemo(() => countSoundbites(transcripts, tab), [transcripts, tab]);
  const listed = useMemo(
    () => countListed(transcripts, tab, filter, inTheme),
    [transcripts, tab, filter, inTheme],
  );
  const generated = useMemo(() => hasModelVersion(transcripts), [transcripts]);
  const quoteCounts = useQuoteCounts(transcripts, tab);
  const playback = usePlayback();
  const tools = useMemo<SoundbiteToolsValue>(
    () => ({ playback, onFixTiming: moveSoundbite }),
    [playback],
  );

  const toggleStar = useCallback(
    (transcriptId: string, soundbiteId: string) =>
      toggleSelection(transcriptId, soundbiteId, starTarget(tab)),
    [toggleSelection, tab],
  );
  const hasSoundbites = counts.total > 0;
  useEffect(() => offerStar(starTarget(tab)), [tab]);
  const [focused, setFocused] = useListKeyboard(order, {
    enabled: hasSoundbites && !isAnalyzing && !confirming,
    onKey: (event, key) => {
      const row = key === null ? undefined : rows[order.indexOf(key)];
      if (event.key === " ") {
        if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return false;
        if (answersSpace(event.target) || !row) return false;
        playback.toggle(soundbiteRequest(transcripts, row.transcriptId, row.soundbite));
        return true;
      }
      if (event.key !== "p" && event.key !== "P") return false;
      if (event.altKey || event.ctrlKey || event.metaKey) return false;
      if (row) toggleStar(row.transcriptId, row.soundbite.id);
      return true;
    },
  });
  // A project of many hours has thousands of rows: only those around the shown part and the
  // focused row are drawn.
  const focusedAt = useMemo(
    () => (focused === null ? -1 : order.indexOf(focused)),
    [focused, order],
  );
  const [groups, setGroups] = useState<HTMLDivElement | null>(null);
  const { window: drawn, pinned, spacerHeight } = useRowWindow(order, focusedAt, groups);
  // The focused row's range and its neighbours' are cut before they are pressed.
  useEffect(() => {
    if (focusedAt < 0) return;
    const requestAt = (at: number) => {
      const row = rows[at];
      return row && soundbiteRequest(transcripts, row.transcriptId, row.soundbite);
    };
    void cutAhead(aheadOf(requestAt, focusedAt));
  }, [focusedAt, rows, transcripts]);
  // Read at click time, so the rows' callback stays the same while stars change the order.
  const latestOrder = useRef(order);
  useEffect(() => {
    latestOrder.current = order;
  }, [order]);
  const focusRow = useCallback(
    (position: number) => {
      const key = latestOrder.current[position];
      if (key !== undefined) setFocused(key);
    },
    [setFocused],
  );
  const toggleExpanded = useCallback((transcriptId: string) => {
    setCollapsed((before) => {
      const next = new Set(before);
      if (!next.delete(transcriptId)) next.add(transcriptId);
      return next;
    });
  }, []);

  const generate = () => {
    setError(null);
    const { range, autoSelect, withThemes, aiLength } = options;
    const modelChoice = effectiveChoice(options.modelChoice, keys);
    appStore
      .getState()
      .runSoundbiteAnalysis({
        modelChoice,
        options: { durationRange: aiLength ? null : { min: range[0], max: range[1] }, autoSelect },
        withThemes,
        onSoundbitesDone: () => setTab("ai"),
      })
      .then((outcome) => outcome.status === "failed" && setError(outcome.message));
  };
  const generateThemes = () => {
    setError(null);
    void generateProjectThemes(
      appStore,
      { callModel, now: () => new Date() },
      options.modelChoice,
    ).then((outcome) => outcome.status === "failed" && setError(outcome.message));
  };

  let offset = 0;
  return (
    <>
      <SoundbiteTabs tab={tab} onTab={setTab} generated={generated} />
      {tab === "ai" && (
        <OptionsPanel
          options={options}
          onOptionsChange={setOptions}
          generated={generated}
          hasSoundbites={hasSoundbites}
          onGenerate={generate}
          onGenerateThemes={generateThemes}
        />
      )}
      <AnalysisStatus
        busy={isAnalyzing}
        transcriptCount={transcripts.length}
        error={error}
        onDismiss={() => setError(null)}
      />
      {hasSoundbites && !isAnalyzing && (
        <>
          <SoundbitesSummary
            counts={counts}
            filter={filter}
            onFilter={setFilter}
            themeNames={names}
            theme={theme}
            onTheme={setThemeChoice}
            confirming={confirming}
            onConfirmingChange={setConfirming}
          />
          {quoteCounts !== null && (
            <QuoteSummaryLine text={quoteSummary(quoteCounts)} differs={quoteCounts.differs > 0} />
          )}
          {listed === 0 && <EmptyFilterNote filter={filter} theme={theme} />}
          <SoundbiteToolsContext.Provider value={tools}>
            <div className="soundbite-groups" ref={setGroups}>
              {transcripts.map((transcript) => {
                const soundbites = soundbitesOnTab(transcript, tab);
                const isExpanded = expanded.has(transcript.id);
                const groupOffset = offset;
                if (isExpanded) {
                  while (offset < rows.length && rows[offset]?.transcriptId === transcript.id) {
                    offset++;
                  }
                }
                const clip = (at: number) => Math.min(offset, Math.max(groupOffset, at));
                const prefix = `${transcript.id}/`;
                return (
                  <TranscriptGroup
                    key={transcript.id}
                    transcript={transcript}
                    soundbites={soundbites}
                    filter={filter}
                    themes={themes}
                    inTheme={inTheme}
                    themed={theme !== null}
                    expanded={isExpanded}
                    offset={groupOffset}
                    drawnFrom={clip(drawn.start)}
                    drawnTo={clip(drawn.end)}
                    pinned={pinned >= groupOffset && pinned < offset ? pinned : -1}
                    spacerHeight={spacerHeight}
                    focusedId={focused?.startsWith(prefix) ? focused.slice(prefix.length) : null}
                    onToggleExpanded={toggleExpanded}
                    onToggleStar={toggleStar}
                    onFocusRow={focusRow}
                  />
                );
              })}
            </div>
          </SoundbiteToolsContext.Provider>
          <PlayerPanel playback={playback} />
        </>
      )}
      <BottomButtons project={project} hasSoundbites={hasSoundbites} />
    </>
  );
}

export function SoundbitesView() {
  const project = useAppStore(selectCurrentProject);
  const projectId = project?.id;
  // Every interview is listed as its own segments from the first visit on; the versions made
  // here are part of the project and saved with it.
  useEffect(() => {
    if (projectId !== undefined) addSegmentVersions();
  }, [projectId]);

  return (
    <div className="view soundbites">
      <h1>Soundbites</h1>
      <p className="text-secondary view-intro">
        Review and star your best clips. Use the Segments tab for raw interview chunks, or generate
        AI-curated soundbites.
      </p>
      {project && <SoundbitesContent key={project.id} project={project} />}
    </div>
  );
}
