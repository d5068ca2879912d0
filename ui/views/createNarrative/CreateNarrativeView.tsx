// The brief and the options of a rough cut, and the generation they start.

import { AlertCircle, ArrowLeft, Loader2, Sparkles } from "lucide-react";
import { useState } from "react";
import { hasAnyAiKey } from "../../ai/models";
import { Button, Card } from "../../components";
import { emptyContext } from "../../model/helpers";
import type { ProjectContext } from "../../model/types";
import {
  appStore,
  modelAccessOf,
  selectCurrentProject,
  startNarrative,
  useAppStore,
} from "../../store";
import { ContextCard } from "./ContextCard";
import { configToSend, generatingText, initialConfig } from "./model/createOptions";
import { OptionsCard } from "./OptionsCard";
import { useModelAccess } from "../shared/useModelAccess";
import { SpeakersCard } from "./SpeakersCard";
import "./createNarrative.css";
import { ErrorNextStep } from "../shared/ErrorNextStep";

function GeneratingPanel() {
  const statusMessage = useAppStore((s) => s.statusMessage);
  const count = useAppStore((s) => selectCurrentProject(s)?.transcripts.length ?? 0);
  return (
    <Card className="generating-panel" aria-label="Generating Narrative">
      <Loader2 size={32} className="spinner generating-icon" aria-hidden="true" />
      <h2 className="card-title">Generating Narrative</h2>
      <p className="text-secondary" role="status" aria-live="polite">
        {generatingText(statusMessage, count)}
      </p>
    </Card>
  );
}

export function CreateNarrativeView() {
  const project = useAppStore(selectCurrentProject);
  const keys = useModelAccess();
  const isGenerating = useAppStore((s) => s.isGenerating);
  const setView = useAppStore((s) => s.setView);

  const [context, setContext] = useState<ProjectContext>(() => ({
    ...emptyContext(),
    ...project?.context,
  }));
  const [config, setConfig] = useState(() =>
    initialConfig(project, modelAccessOf(appStore.getState(), project)),
  );
  const [customMinutes, setCustomMinutes] = useState("");
  const [error, setError] = useState<string | null>(null);
  const anyKey = hasAnyAiKey(keys);

  const generate = () => {
    setError(null);
    startNarrative(context, configToSend(config, keys)).then(
      (outcome) => outcome.status === "failed" && setError(outcome.message),
      (failure: unknown) => setError(String(failure)),
    );
  };

  if (isGenerating) {
    return (
      <div className="view create-narrative">
        <GeneratingPanel />
      </div>
    );
  }

  return (
    <div className="view create-narrative">
      <h1>Create Narrative</h1>
      <p className="text-secondary view-intro">
        Configure your documentary narrative. All fields are optional — provide as much or as little
        direction as you&apos;d like.
      </p>
      {error !== null && (
        <div className="generation-failed" role="alert">
          <AlertCircle size={18} aria-hidden="true" />
          <div>
            <p className="generation-failed-title">Generation Failed</p>
            <p className="generation-failed-message">{error}</p>
            <ErrorNextStep message={error} />
          </div>
        </div>
      )}
      <SpeakersCard transcripts={project?.transcripts ?? []} />
      <ContextCard context={context} onChange={setContext} />
      <OptionsCard
        config={config}
        onChange={setConfig}
        customMinutes={customMinutes}
        onCustomMinutes={setCustomMinutes}
        keys={keys}
        transcripts={project?.transcripts ?? []}
      />
      {!anyKey && (
        <p className="key-needed text-warning">
          At least one AI API key required (Anthropic, Google, or OpenAI).{" "}
          <button type="button" className="link-button" onClick={() => setView("settings")}>
            Go to Settings
          </button>
        </p>
      )}
      <div className="view-actions">
        <Button
          icon={<ArrowLeft size={16} aria-hidden="true" />}
          onClick={() => setView("transcripts")}
        >
          Back
        </Button>
        <Button
          variant="primary"
          icon={<Sparkles size={16} aria-hidden="true" />}
          disabled={isGenerating || !anyKey}
          onClick={generate}
        >
          Generate Narrative
        </Button>
      </div>
    </div>
  );
}
