// The project's name, Undo while there is something to undo, and the version picker.

import { Undo2 } from "lucide-react";
import { Button } from "../../components";
import type { Narrative } from "../../model/types";
import { versionLabel } from "./model/versionLabel";

export interface NarrativeHeaderProps {
  projectName: string;
  narratives: readonly Narrative[];
  currentIndex: number;
  canUndo: boolean;
  onUndo(): void;
  onChooseVersion(index: number): void;
}

export function NarrativeHeader({
  projectName,
  narratives,
  currentIndex,
  canUndo,
  onUndo,
  onChooseVersion,
}: NarrativeHeaderProps) {
  const shown = currentIndex >= 0 && currentIndex < narratives.length;
  return (
    <div className="narrative-header">
      <h1>{projectName}</h1>
      <div className="narrative-header-actions">
        {canUndo && (
          <Button size="sm" icon={<Undo2 size={16} aria-hidden="true" />} onClick={onUndo}>
            Undo
          </Button>
        )}
        {narratives.length > 1 && (
          <select
            className="version-picker"
            aria-label="Narrative version"
            // The box cuts a long label with an ellipsis; the tooltip holds it whole.
            title={shown ? versionLabel(narratives[currentIndex]!, currentIndex) : undefined}
            value={shown ? String(currentIndex) : ""}
            onChange={(event) => onChooseVersion(Number(event.target.value))}
          >
            {!shown && (
              <option value="" disabled>
                Choose a version
              </option>
            )}
            {narratives.map((narrative, i) => (
              <option key={i} value={String(i)}>
                {versionLabel(narrative, i)}
              </option>
            ))}
          </select>
        )}
      </div>
    </div>
  );
}
