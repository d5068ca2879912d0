// A registered project that cannot be read now: shown dimmed with the reason, never opened.

import { X } from "lucide-react";
import { Button } from "../../components";
import type { WaitingProject } from "../../project/unreadable";

export function WaitingRow({ waiting, onForget }: { waiting: WaitingProject; onForget(): void }) {
  const reasonId = `waiting-reason-${encodeURIComponent(waiting.path)}`;
  return (
    <li className="project-row project-row-waiting" aria-describedby={reasonId}>
      <div className="project-open" title={waiting.path}>
        <span className="project-name">{waiting.name}</span>
        <span className="project-reason" id={reasonId}>
          {waiting.reason}
        </span>
      </div>
      <div className="project-meta">
        <Button
          variant="ghost"
          size="icon"
          aria-label={`Remove ${waiting.name} from the list`}
          onClick={onForget}
        >
          <X size={16} aria-hidden="true" />
        </Button>
      </div>
    </li>
  );
}
