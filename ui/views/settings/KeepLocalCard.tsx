// The open project's "Keep this project on this machine".

import { Card } from "../../components";
import { isKeptOnThisMachine } from "../../model/localOnly";
import { selectCurrentProject, useAppStore } from "../../store";

export function KeepLocalCard() {
  const project = useAppStore(selectCurrentProject);
  const update = useAppStore((s) => s.updateProjectSettings);
  if (!project) return null;
  const kept = isKeptOnThisMachine(project);
  return (
    <Card className="key-card keep-local-card" aria-label="This project">
      <label className="check-row">
        <input
          type="checkbox"
          checked={kept}
          aria-describedby="keep-local-description"
          onChange={(event) => update({ localOnly: event.target.checked })}
        />{" "}
        Keep this project on this machine
      </label>
      <p id="keep-local-description" className="key-description text-secondary">
        Only the servers on this machine are used for “{project.name}”: no cloud model and no cloud
        transcription.
      </p>
    </Card>
  );
}
