// The window's frame: header, save-error banner, workflow steps and the current view.

import { ArrowUp, Download, Settings, X } from "lucide-react";
import {
  Fragment,
  Suspense,
  useCallback,
  useEffect,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { Button } from "../../components";
import { saveProjectSafely, warmSaveCache } from "../../project/effects/files";
import { startOutsideOpens } from "../../project/effects/outsideOpens";
import type { ViewId } from "../../model/viewId";
import { showsStepBar, workflowSteps } from "../../model/workflow";
import { appStore, startAutoSave, useAppStore, selectCurrentProject } from "../../store";
import { runStartupUpdateCheck } from "../../update/effects/startupCheck";
import { HomeView } from "../home/HomeView";
import { isKeptOnThisMachine } from "../../model/localOnly";
import { LocalMark } from "../shared/LocalMark";
import { UpdateDialog } from "../update/UpdateDialog";
import { OpenUpdateDialogContext } from "../update/updateDialogContext";
import { SearchBox } from "../shared/search/SearchBox";
import { scrollToTopSmoothly } from "./scrollToTop";
import {
  CreateNarrativeView,
  ExportView,
  NarrativeView,
  NewProjectView,
  SettingsView,
  SoundbitesView,
  TranscriptsView,
} from "./lazyViews";

const BACK_TO_TOP_THRESHOLD = 300;

function renderView(view: ViewId): ReactNode {
  switch (view) {
    case "home":
      return <HomeView />;
    case "project-setup":
      return <NewProjectView />;
    case "settings":
      return <SettingsView />;
    case "transcripts":
      return <TranscriptsView />;
    case "create-narrative":
      return <CreateNarrativeView />;
    case "narrative":
      return <NarrativeView />;
    case "soundbites":
      return <SoundbitesView />;
    case "export":
      return <ExportView />;
  }
}

function Header({ onOpenUpdate }: { onOpenUpdate(): void }) {
  const currentView = useAppStore((s) => s.currentView);
  const projectName = useAppStore((s) => selectCurrentProject(s)?.name);
  const keptHere = useAppStore((s) => isKeptOnThisMachine(selectCurrentProject(s)));
  const statusMessage = useAppStore((s) => s.statusMessage);
  const availableUpdate = useAppStore((s) => s.availableUpdate);
  const setView = useAppStore((s) => s.setView);

  return (
    <header className="header">
      <div className="header-left">
        <button type="button" className="brand" onClick={() => setView("home")}>
          <img src="/icons/icon.svg" alt="" />
          <span>Tessaro</span>
        </button>
        {projectName !== undefined && currentView !== "home" && (
          <>
            <span className="header-sep" aria-hidden="true">
              /
            </span>
            <span className="header-project">{projectName}</span>
            {keptHere && <LocalMark />}
          </>
        )}
      </div>
      {projectName !== undefined && showsStepBar(currentView) && <SearchBox />}
      <div className="header-right">
        {statusMessage !== "" && (
          <span className="status-message" role="status">
            {statusMessage}
          </span>
        )}
        {availableUpdate && (
          <Button
            variant="primary"
            size="sm"
            icon={<Download size={14} aria-hidden="true" />}
            onClick={onOpenUpdate}
          >
            Update available
          </Button>
        )}
        <Button
          variant="ghost"
          size="icon"
          aria-label="Settings"
          onClick={() => setView("settings")}
        >
          <Settings size={18} aria-hidden="true" />
        </Button>
      </div>
    </header>
  );
}

function SaveErrorBanner() {
  const saveError = useAppStore((s) => s.saveError);
  const setSaveError = useAppStore((s) => s.setSaveError);
  if (saveError === null) return null;
  return (
    <div className="save-error" role="alert" aria-live="assertive">
      <p>
        <strong>Auto-save failed.</strong> {saveError} Your changes are still in memory; the next
        change will retry the save.
      </p>
      <Button
        variant="ghost"
        size="icon"
        aria-label="Dismiss auto-save error"
        onClick={() => setSaveError(null)}
      >
        <X size={16} aria-hidden="true" />
      </Button>
    </div>
  );
}

function StepBar() {
  const currentView = useAppStore((s) => s.currentView);
  const project = useAppStore(selectCurrentProject);
  const setView = useAppStore((s) => s.setView);
  if (!project || !showsStepBar(currentView)) return null;
  const steps = workflowSteps(project);
  return (
    <nav className="steps" aria-label="Workflow steps">
      <ol>
        {steps.map((step, i) => (
          <Fragment key={step.view}>
            {i > 0 && (
              <li className="step-arrow" aria-hidden="true">
                →
              </li>
            )}
            <li>
              <button
                type="button"
                className="step"
                disabled={!step.enabled}
                aria-current={step.view === currentView ? "step" : undefined}
                onClick={() => setView(step.view)}
              >
                {step.label}
              </button>
            </li>
          </Fragment>
        ))}
      </ol>
    </nav>
  );
}

export function AppShell() {
  const currentView = useAppStore((s) => s.currentView);
  const mainRef = useRef<HTMLElement>(null);
  const [showBackToTop, setShowBackToTop] = useState(false);
  const [updateDialogOpen, setUpdateDialogOpen] = useState(false);
  const openUpdateDialog = useCallback(() => setUpdateDialogOpen(true), []);

  useEffect(() => {
    void runStartupUpdateCheck();
  }, []);

  useEffect(() => startAutoSave(appStore, saveProjectSafely), []);

  // Project files named on the command line or opened from the file manager.
  useEffect(() => startOutsideOpens(appStore), []);

  // A project read afresh from disk (the home view reloads the list) has no cached text yet.
  // Followed outside React: the shell, and with it the whole view, need not render per edit.
  useEffect(() => {
    const current = selectCurrentProject(appStore.getState());
    let cancel = current ? warmSaveCache(current) : undefined;
    const stop = appStore.subscribe((state, previous) => {
      const project = selectCurrentProject(state);
      if (project === selectCurrentProject(previous)) return;
      cancel?.();
      cancel = project ? warmSaveCache(project) : undefined;
    });
    return () => {
      stop();
      cancel?.();
    };
  }, []);

  useEffect(() => {
    mainRef.current?.scrollTo({ top: 0 });
  }, [currentView]);

  return (
    <OpenUpdateDialogContext.Provider value={openUpdateDialog}>
      <div className="shell">
        <Header onOpenUpdate={openUpdateDialog} />
        <SaveErrorBanner />
        <StepBar />
        <main
          className="main"
          ref={mainRef}
          onScroll={(event) =>
            setShowBackToTop(event.currentTarget.scrollTop > BACK_TO_TOP_THRESHOLD)
          }
        >
          {/* Keyed by view: a view left is unmounted, not kept hidden while the next one's code
              loads, so coming back draws it afresh (the home view reads its list again). */}
          <Suspense key={currentView} fallback={null}>
            {renderView(currentView)}
          </Suspense>
          <button
            type="button"
            className={showBackToTop ? "back-to-top visible" : "back-to-top"}
            aria-label="Back to top"
            tabIndex={showBackToTop ? 0 : -1}
            aria-hidden={!showBackToTop}
            onClick={() => mainRef.current && scrollToTopSmoothly(mainRef.current)}
          >
            <ArrowUp size={18} aria-hidden="true" />
          </button>
        </main>
        <UpdateDialog open={updateDialogOpen} onOpenChange={setUpdateDialogOpen} />
      </div>
    </OpenUpdateDialogContext.Provider>
  );
}
