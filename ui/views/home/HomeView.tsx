// Start page: new and existing projects, the recent list, deletions and opening a project.

import { FilePlus2, FolderOpen, Settings, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { Button, ConfirmDialog } from "../../components";
import { errorText } from "../../model/errorText";
import { pickProjectFiles } from "../../project/effects/dialogs";
import {
  deleteProjectFile,
  forgetProjectFile,
  loadRegisteredProjectsNoting,
  registerProject,
  type RegisteredProjects,
} from "../../project/effects/files";
import { openListedProject } from "../../project/effects/opening";
import { summaryOfProject, type ProjectSummary } from "../../project/summary";
import type { WaitingProject } from "../../project/unreadable";
import { openedButUnreadable } from "./openFailures";
import { ProjectRow } from "./ProjectRow";
import { WaitingRow } from "./WaitingRow";
import { readKeyStatus } from "../../settings/effects/keys";
import { refreshLocalServices } from "../../settings/effects/localServices";
import { appStore, selectCurrentProject, useAppStore } from "../../store";
import "./home.css";

type PendingDelete =
  { kind: "selected" } | { kind: "all" } | { kind: "one"; project: ProjectSummary };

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

/** The list's rows, with the open project as it is in memory while its changes are unsaved. */
function useRows(listed: readonly ProjectSummary[]): ProjectSummary[] {
  const unsaved = useAppStore((s) => (s.isDirty ? selectCurrentProject(s) : undefined));
  if (!unsaved) return listed.slice();
  return listed.map((row) => (row.filePath === unsaved.filePath ? summaryOfProject(unsaved) : row));
}

export function HomeView() {
  const [listed, setListed] = useState<ProjectSummary[]>([]);
  const projects = useRows(listed);
  const setView = useAppStore((s) => s.setView);
  // The name of the project being read to open it; other rows wait for it.
  const [opening, setOpening] = useState<string | null>(null);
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
    setListed(loaded.projects);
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

  const open = async (project: ProjectSummary) => {
    if (opening !== null) return;
    setOpening(project.name);
    try {
      await openListedProject(appStore, project.filePath);
    } catch (error) {
      console.error("[home] opening a listed project failed:", errorText(error, "unknown"));
      setAlert(errorText(error, "The project file could not be read"));
    } finally {
      setOpening(null);
    }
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

  // The store holds only the projects opened; a listed one may be among them.
  const dropFromMemory = (filePath: string) => {
    const state = appStore.getState();
    const held = state.projects.filter((p) => p.filePath === filePath);
    if (held.length === 0) return;
    state.setProjects(state.projects.filter((p) => p.filePath !== filePath));
    if (held.some((p) => p.id === state.currentProjectId)) state.setCurrentProject(null);
  };

  const forget = async (project: ProjectSummary) => {
    try {
      await forgetProjectFile(project.filePath);
    } catch (error) {
      console.error("[home] taking a project off the list failed:", error);
      setForgetFailure(errorText(error, "The project could not be taken off the list"));
      return;
    }
    dropFromMemory(project.filePath);
    setListed((current) => current.filter((p) => p.filePath !== project.filePath));
    setSelection((current) => {
      const next = new Set(current);
      next.delete(project.id);
      return next;
    });
  };

  const remove = (doomed: readonly ProjectSummary[]) => {
    const paths = new Set(doomed.map((p) => p.filePath));
    const state = appStore.getState();
    // Opened ones leave memory with their files; the rest are only files.
    const held = state.projects.filter((p) => paths.has(p.filePath));
    state.deleteProjects(held.map((p) => p.id));
    for (const path of paths) {
      if (!held.some((p) => p.filePath === path)) deleteProjectFile(path).catch(() => undefined);
    }
    setListed((current) => current.filter((p) => !paths.has(p.filePath)));
  };

  const confirmDelete = () => {
    if (!pending) return;
    if (pending.kind === "one") {
      remove([pending.project]);
      setSelection((current) => {
        const next = new Set(current);
        next.delete(pending.project.id);
        return next;
      });
    } else {
      remove(pending.kind === "all" ? projects : projects.filter((p) => selection.has(p.id)));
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

      <p className="home-opening text-secondary" role="status">
        {opening !== null && `Opening ${opening}…`}
      </p>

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
                onOpen={() => void open(project)}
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
