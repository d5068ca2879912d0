// Start page: new and existing projects, the recent list, deletions and opening a project.

import { FilePlus2, FolderOpen, Settings, Trash2 } from "lucide-react";
import { useEffect, useState, type MouseEvent } from "react";
import { Button, ConfirmDialog } from "../../components";
import { errorText } from "../../model/errorText";
import { openingView } from "../../model/openingView";
import type { Project } from "../../model/types";
import { pickProjectFiles } from "../../project/effects/dialogs";
import {
  loadRegisteredProjects,
  loadRegisteredProjectsNoting,
  registerProject,
} from "../../project/effects/files";
import { openedButUnreadable } from "./openFailures";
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
}: {
  project: Project;
  selected: boolean;
  onToggle(): void;
  onOpen(): void;
  onDelete(): void;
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
  const [alert, setAlert] = useState<string | null>(null);

  // Each time the view is shown: the list as it is on disk, and the stored keys.
  useEffect(() => {
    let live = true;
    loadRegisteredProjects().then((loadedProjects) => {
      if (!live) return;
      appStore.getState().setProjects(keepUnsavedCurrent(appStore.getState(), loadedProjects));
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
    const { projects: loadedProjects, unreadable } = await loadRegisteredProjectsNoting();
    appStore.getState().setProjects(keepUnsavedCurrent(appStore.getState(), loadedProjects));
    // A file that was just picked and cannot be read leaves the list again; say why.
    const refused = openedButUnreadable(paths, unreadable);
    if (refused) setAlert(refused);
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

      {projects.length > 0 ? (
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
              <Button size="sm" onClick={() => setPending({ kind: "all" })}>
                Delete All
              </Button>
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
          if (!next) setAlert(null);
        }}
        title="Open Project failed"
        description={alert ?? ""}
        isAlert
      />
    </div>
  );
}
