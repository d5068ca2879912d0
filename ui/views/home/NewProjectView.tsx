// The new-project form: a name, a workflow mode, and where the project file goes.

import { Clapperboard, Layers, Star } from "lucide-react";
import { useState, type ReactNode } from "react";
import { Button, Card, ConfirmDialog } from "../../components";
import { errorText } from "../../model/errorText";
import { folderOf } from "../../model/helpers";
import type { ProjectMode } from "../../model/types";
import { pickNewProjectPath } from "../../project/effects/dialogs";
import { registerProject, writeProject } from "../../project/effects/files";
import { appStore, useAppStore } from "../../store";
import "./home.css";

const MODES: readonly {
  value: ProjectMode;
  label: string;
  description: string;
  icon: ReactNode;
}[] = [
  {
    value: "ai-cut",
    label: "AI Cut",
    description: "AI builds a rough cut from your transcripts",
    icon: <Clapperboard size={20} aria-hidden="true" />,
  },
  {
    value: "selects",
    label: "Selects",
    description: "Manually star clips and export",
    icon: <Star size={20} aria-hidden="true" />,
  },
  {
    value: "both",
    label: "Both",
    description: "AI rough cut + manual selects",
    icon: <Layers size={20} aria-hidden="true" />,
  },
];

export function NewProjectView() {
  const setView = useAppStore((s) => s.setView);
  const [name, setName] = useState("");
  const [mode, setMode] = useState<ProjectMode>("ai-cut");
  const [creating, setCreating] = useState(false);
  const [alert, setAlert] = useState<string | null>(null);
  const trimmed = name.trim();

  const create = async () => {
    if (trimmed === "" || creating) return;
    setCreating(true);
    let path: string | null;
    try {
      path = await pickNewProjectPath(trimmed);
    } catch (error) {
      setCreating(false);
      setAlert(errorText(error, "The file dialog failed"));
      return;
    }
    if (path === null) {
      setCreating(false);
      return;
    }
    const project = appStore.getState().createProject(trimmed, mode, path, folderOf(path));
    try {
      await registerProject(path);
      await writeProject(project);
    } catch (error) {
      // The project stays current in memory; its first change saves it.
      console.error("[new-project] saving the new project failed:", error);
      setCreating(false);
      return;
    }
    setCreating(false);
    appStore.getState().setView("transcripts");
  };

  return (
    <div className="view new-project">
      <h1>New Project</h1>
      <Card>
        <label htmlFor="project-name" className="field-label">
          Project Name
        </label>
        <input
          id="project-name"
          className="text-field"
          type="text"
          placeholder="The River Documentary"
          autoFocus
          autoComplete="off"
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              void create();
            }
          }}
        />
      </Card>
      <Card title="Workflow Mode">
        <div className="mode-group" role="radiogroup" aria-label="Workflow mode">
          {MODES.map((choice) => (
            <label
              key={choice.value}
              className={mode === choice.value ? "mode-choice checked" : "mode-choice"}
            >
              <input
                type="radio"
                name="workflow-mode"
                value={choice.value}
                checked={mode === choice.value}
                onChange={() => setMode(choice.value)}
                onKeyDown={(event) => {
                  // Enter on a mode card creates, as it does in the name field.
                  if (event.key === "Enter") {
                    event.preventDefault();
                    void create();
                  }
                }}
                className="sr-only"
                aria-labelledby={`mode-${choice.value}-label`}
                aria-describedby={`mode-${choice.value}-description`}
              />
              <span className="mode-icon">{choice.icon}</span>
              <span className="mode-label" id={`mode-${choice.value}-label`}>
                {choice.label}
              </span>
              <span className="mode-description" id={`mode-${choice.value}-description`}>
                {choice.description}
              </span>
            </label>
          ))}
        </div>
      </Card>
      <div className="form-actions">
        <Button
          variant="primary"
          disabled={trimmed === "" || creating}
          onClick={() => void create()}
        >
          Create Project
        </Button>
        <Button onClick={() => setView("home")}>Cancel</Button>
      </div>
      <ConfirmDialog
        open={alert !== null}
        onOpenChange={(next) => {
          if (!next) setAlert(null);
        }}
        title="Create Project failed"
        description={alert ?? ""}
        isAlert
      />
    </div>
  );
}
