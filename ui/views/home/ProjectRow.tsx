// One row of the home list: a project's summary, its selection, and its own actions.

import { ListX, Trash2 } from "lucide-react";
import type { MouseEvent } from "react";
import { Button } from "../../components";
import type { ProjectSummary } from "../../project/summary";
import { LocalMark } from "../shared/LocalMark";

function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}

function shortDate(iso: string): string {
  const moment = new Date(iso);
  return Number.isNaN(moment.getTime())
    ? ""
    : moment.toLocaleDateString(undefined, { dateStyle: "short" });
}

export function ProjectRow({
  project,
  selected,
  onToggle,
  onOpen,
  onDelete,
  onForget,
}: {
  project: ProjectSummary;
  selected: boolean;
  onToggle(): void;
  onOpen(): void;
  onDelete(): void;
  onForget(): void;
}) {
  const transcripts = project.transcriptCount;
  const versions = project.versionCount;
  const description = project.description;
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
        {project.keptOnThisMachine && <LocalMark />}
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
