// Start page: new and existing projects, the recent list, deletions and opening a project.

import { FilePlus2, FolderOpen, ListX, Settings, Trash2 } from "lucide-react";
import { useEffect, useState, type MouseEvent } from "react";
import { Button, ConfirmDialog } from "../../components";
import { errorText } from "../../model/errorText";
import { openingView } from "../../model/openingView";
import type { Project } from "../../model/types";
import { pickProjectFiles } from "../../project/effects/dialogs";
import {
  forgetProjectFile,
  loadRegisteredProjectsNoting,
  registerProject,
  type RegisteredProjects,
} from "../../project/effects/files";
import type { WaitingProject } from "../../project/unreadable";
import { openedButUnreadable } from "./openFailures";
import { WaitingRow } from "./WaitingRow";
import { isKeptOnThisMachine } from "../../model/localOnly";
import { readKeyStatus } from "../../settings/effects/keys";
import { refreshLocalServices } from "../../settings/effects/localServices";
import { LocalMark } from "../shared/LocalMark";
import { appStore, keepUnsavedCurrent, useAppStore } from "../../store";
import "./home.css";

type PendingDelete = { kind: "selected" } | { kind: "all" } | { kind: "one"; project: Project };

function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}

function shortDate(iso: string): string {
  const moment = new Date(iso);
  return Number.isNaN(moment.getTime())
    ? ""
    : moment.toLocaleDateString(undefined, { dateStyle: "short" });
}

function deleteDialogText(pending: PendingDelete, selectedCount: number, allCount: number) {
  switch (pending.kind) {
    case "selected":
      return {
        title: `Delete ${selectedCount} ${selectedCount === 1 ? "project" : "projects"}?`,
        description: "This cannot be undone. The project files will be permanently deleted.",
      };
    case "all":
      return {
        title: `Delete all ${allCount} projects?`,
        description: "This cannot be undone. All project files will be permanently deleted.",
      };
    case "one":
      return {
        title: `Delete "${pending.project.name}"?`,
        description: "This cannot be undone. The project file will be permanently deleted.",
      };
  }
}

function ProjectRow({
  project,
  selected,
  onToggle,
  onOpen,
  onDelete,
  onForget,
}: {
  project: Project;
  selected: boolean;
  onToggle(): void;
  onOpen(): void;
  onDelete(): void;
  onForget(): void;
}) {
  const transcripts = project.transcripts?.length ?? 0;
  const versions = project.narratives?.length ?? 0;
  const description = project.context?.description ?? "";
  const stop = (event: MouseEvent) => event.stopPropagation();
  return (
    <li className="project-row" onClick={onOpen}>
      <input
        type="checkbox"
        className="project-check"
        aria-label={`Select ${project.name}`}
        checked={selected}
        onChange={onToggle}
        onClick={stop}
      />
      <button
        type="button"
        className="project-open"
        onClick={(event) => {
          stop(event);
          onOpen();
        }}
      >
        <span className="project-name">{project.name}</span>
        {isKeptOnThisMachine(project) && <LocalMark />}
        <span className="project-counts">
          {plural(transcripts, "transcript")}
          {versions > 0 && ` · ${plural(versions, "version")}`}
        </span>
        {description !== "" && (
          <span className="project-description">{description.split("\n")[0]}</span>
        )}
      </button>
      <div className="project-meta">
        <time dateTime={project.updatedAt}>{shortDate(project.updatedAt)}</time>
        <Button
          variant="ghost"
          size="sm"
          icon={<ListX size={14} aria-hidden="true" />}
          aria-label={`Remove from list: ${project.name}`}
          title="Keeps the project file; Open Project lists it again"
          onClick={(event) => {
            stop(event);
            onForget();
          }}
        >
          Remove from list
        </Button>
        <Button
          variant="ghost"
          size="icon"
          aria-label={`Delete ${project.name}`}
          onClick={(event) => {
            stop(event);
            onDelete();
          }}
        >
          <Trash2 size={16} aria-hidden="true" />
        </Button>
      </div>
    </li>
  );
}

export function HomeView() {
  const projects = useAppStore((s) => s.projects);
  const setView = useAppStore((s) => s.setView);
  const [loaded, setLoaded] = useState(false);
  const [selection, setSelection] = useState<ReadonlySet<string>>(new Set());
  const [pending, setPending] = useState<PendingDelete | null>(null);
  const [pickAlert, setAlert] = useState<string | null>(null);
  // A file opened from outside that could not be opened says so here too.
  const outsideAlert = useAppStore((s) => s.homeAlert);
  const alert = pickAlert ?? outsideAlert;
  const [waiting, setWaiting] = useState<WaitingProject[]>([]);

  const [forgetFailure, setForgetFailure] = useState<string | null>(null);

  const showLoaded = (loaded: RegisteredProjects) => {
    appStore.getState().setProjects(keepUnsavedCurrent(appStore.getState(), loaded.projects));
    setWaiting(loaded.waiting);
  };

  // Each time the view is shown: the list as it is on disk, and the stored keys.
  useEffect(() => {
    let live = true;
    loadRegisteredProjectsNoting().then((loadedList) => {
      if (!live) return;
      showLoaded(loadedList);
      setLoaded(true);
    });
    refreshLocalServices().catch(() => undefined);
    readKeyStatus().then(
      (status) => live && appStore.getState().setApiKeyStatus(status),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  const selectedIds = projects.filter((p) => selection.has(p.id)).map((p) => p.id);

  const toggle = (id: string) =>
    setSelection((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const open = (project: Project) => {
    const state = appStore.getState();
    state.setCurrentProject(project.id);
    state.setView(openingView(project));
  };

  const openProjectFiles = async () => {
    let paths: string[];
    try {
      paths = await pickProjectFiles();
    } catch (error) {
      setAlert(errorText(error, "The file dialog failed"));
      return;
    }
    if (paths.length === 0) return;
    try {
      for (const path of paths) await registerProject(path);
    } catch (error) {
      console.error("[home] registering an opened project failed:", error);
      setAlert(errorText(error, "The project could not be added to the list"));
      return;
    }
    const loadedList = await loadRegisteredProjectsNoting();
    showLoaded(loadedList);
    // A file that was just picked and cannot be read is not opened; say why.
    const refused = openedButUnreadable(paths, loadedList.unreadable);
    if (refused) setAlert(refused);
  };

  // An entry that cannot be read for now leaves the list; its file stays.
  const forgetWaiting = async (path: string) => {
    try {
      await forgetProjectFile(path);
    } catch (error) {
      console.error("[home] taking a project off the list failed:", error);
      setForgetFailure(errorText(error, "The project could not be taken off the list"));
      return;
    }
    setWaiting((current) => current.filter((entry) => entry.path !== path));
  };

  const forget = async (project: Project) => {
    try {
      await forgetProjectFile(project.filePath);
    } catch (error) {
      console.error("[home] taking a project off the list failed:", error);
      setForgetFailure(errorText(error, "The project could not be taken off the list"));
      return;
    }
    const state = appStore.getState();
    state.setProjects(state.projects.filter((p) => p.id !== project.id));
    if (state.currentProjectId === project.id) state.setCurrentProject(null);
    setSelection((current) => {
      const next = new Set(current);
      next.delete(project.id);
      return next;
    });
  };

  const confirmDelete = () => {
    if (!pending) return;
    const state = appStore.getState();
    if (pending.kind === "one") {
      state.deleteProject(pending.project.id);
      setSelection((current) => {
        const next = new Set(current);
        next.delete(pending.project.id);
        return next;
      });
    } else {
      state.deleteProjects(pending.kind === "all" ? projects.map((p) => p.id) : selectedIds);
      setSelection(new Set());
    }
    setPending(null);
  };

  const dialogText = pending
    ? deleteDialogText(pending, selectedIds.length, projects.length)
    : null;

  return (
    <div className="view home">
      <div className="home-title">
        <img src="/icons/icon.svg" alt="" className="home-mark" />
        <h1>Tessaro</h1>
        <p className="text-secondary">AI-powered documentary rough cut tool</p>
      </div>
      <div className="home-actions">
        <Button
          variant="primary"
          icon={<FilePlus2 size={18} aria-hidden="true" />}
          onClick={() => setView("project-setup")}
        >
          New Project
        </Button>
        <Button
          icon={<FolderOpen size={18} aria-hidden="true" />}
          onClick={() => void openProjectFiles()}
        >
          Open Project
        </Button>
        <Button
          icon={<Settings size={18} aria-hidden="true" />}
          onClick={() => setView("settings")}
        >
          Settings
        </Button>
      </div>

      {projects.length > 0 || waiting.length > 0 ? (
        <section className="recent" aria-labelledby="recent-heading">
          <div className="recent-header">
            <h2 id="recent-heading">Recent Projects</h2>
            <div className="recent-actions">
              {selectedIds.length > 0 && (
                <Button
                  variant="destructive"
                  size="sm"
                  icon={<Trash2 size={14} aria-hidden="true" />}
                  onClick={() => setPending({ kind: "selected" })}
                >
                  Delete Selected ({selectedIds.length})
                </Button>
              )}
              {projects.length > 0 && (
                <Button size="sm" onClick={() => setPending({ kind: "all" })}>
                  Delete All
                </Button>
              )}
            </div>
          </div>
          <ul className="project-list">
            {projects.map((project) => (
              <ProjectRow
                key={project.id}
                project={project}
                selected={selection.has(project.id)}
                onToggle={() => toggle(project.id)}
                onOpen={() => open(project)}
                onDelete={() => setPending({ kind: "one", project })}
                onForget={() => void forget(project)}
              />
            ))}
            {waiting.map((entry) => (
              <WaitingRow
                key={entry.path}
                waiting={entry}
                onForget={() => void forgetWaiting(entry.path)}
              />
            ))}
          </ul>
        </section>
      ) : (
        loaded && (
          <p className="home-empty text-muted">No projects yet. Create one to get started.</p>
        )
      )}

      <ConfirmDialog
        open={pending !== null}
        onOpenChange={(next) => {
          if (!next) setPending(null);
        }}
        title={dialogText?.title ?? ""}
        description={dialogText?.description}
        confirmLabel="Delete"
        variant="destructive"
        confirmIcon={<Trash2 size={16} aria-hidden="true" />}
        onConfirm={confirmDelete}
      />
      <ConfirmDialog
        open={alert !== null}
        onOpenChange={(next) => {
          if (next) return;
          setAlert(null);
          appStore.getState().setHomeAlert(null);
        }}
        title="Open Project failed"
        description={alert ?? ""}
        isAlert
      />
      <ConfirmDialog
        open={forgetFailure !== null}
        onOpenChange={(next) => {
          if (!next) setForgetFailure(null);
        }}
        title="Remove from list failed"
        description={forgetFailure ?? ""}
        isAlert
      />
    </div>
  );
}
