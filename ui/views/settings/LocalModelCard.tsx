// "On this machine": the address and model name of a language-model server on the editor's own
// machine, with a test that sends it one token.

import { Check, Loader2, Save } from "lucide-react";
import { useEffect, useId, useState } from "react";
import { Button, Card } from "../../components";
import { errorText } from "../../model/errorText";
import {
  refreshLocalServices,
  saveLocalServices,
  testLocalModel,
} from "../../settings/effects/localServices";
import { useAppStore } from "../../store";

type Outcome =
  { kind: "idle" } | { kind: "busy"; text: string } | { kind: "ok" | "error"; text: string };

export function LocalModelCard() {
  const stored = useAppStore((s) => s.localServices);
  const [modelUrl, setModelUrl] = useState(stored.modelUrl);
  const [modelName, setModelName] = useState(stored.modelName);
  const [outcome, setOutcome] = useState<Outcome>({ kind: "idle" });
  const id = useId();

  // The fields follow what the core holds once it has answered.
  useEffect(() => {
    let live = true;
    refreshLocalServices().then(
      (services) => {
        if (!live) return;
        setModelUrl(services.modelUrl);
        setModelName(services.modelName);
      },
      (error: unknown) => live && setOutcome({ kind: "error", text: errorText(error, "") }),
    );
    return () => {
      live = false;
    };
  }, []);

  const busy = outcome.kind === "busy";
  const unchanged = modelUrl === stored.modelUrl && modelName === stored.modelName;

  const save = async () => {
    setOutcome({ kind: "busy", text: "Saving…" });
    try {
      const saved = await saveLocalServices({ ...stored, modelUrl, modelName });
      setModelUrl(saved.modelUrl);
      setModelName(saved.modelName);
      setOutcome({ kind: "ok", text: "Saved" });
    } catch (error) {
      setOutcome({ kind: "error", text: errorText(error, "Could not save") });
    }
  };

  const test = async () => {
    setOutcome({ kind: "busy", text: "Testing…" });
    try {
      const status = await testLocalModel(modelUrl, modelName);
      setOutcome({ kind: "ok", text: `The model answered: ${status}` });
    } catch (error) {
      setOutcome({ kind: "error", text: errorText(error, "The test failed") });
    }
  };

  return (
    <Card className="key-card local-card" aria-labelledby={`${id}-title`}>
      <h2 id={`${id}-title`} className="field-label">
        On this machine
      </h2>
      <p className="key-description text-secondary" id={`${id}-description`}>
        A language-model server on this computer that speaks the OpenAI Chat Completions API (for
        example at http://127.0.0.1:8080/v1). Nothing sent to it leaves this machine, and it costs
        nothing.
      </p>
      <label htmlFor={`${id}-url`} className="field-label">
        Model server address
      </label>
      <input
        id={`${id}-url`}
        className="text-field mono"
        value={modelUrl}
        placeholder="http://127.0.0.1:8080/v1"
        autoComplete="off"
        spellCheck={false}
        aria-describedby={`${id}-description`}
        onChange={(event) => setModelUrl(event.target.value)}
      />
      <label htmlFor={`${id}-model`} className="field-label">
        Model name
      </label>
      <input
        id={`${id}-model`}
        className="text-field mono"
        value={modelName}
        placeholder="llama3.1:8b"
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => setModelName(event.target.value)}
      />
      <div className="key-row">
        <Button
          disabled={busy || modelUrl.trim() === "" || modelName.trim() === ""}
          icon={busy ? <Loader2 size={14} className="spinner" aria-hidden="true" /> : undefined}
          onClick={() => void test()}
        >
          Test
        </Button>
        <Button
          variant="primary"
          disabled={busy || unchanged}
          icon={<Save size={14} aria-hidden="true" />}
          onClick={() => void save()}
        >
          Save
        </Button>
      </div>
      {outcome.kind === "error" && (
        <p className="text-error" role="alert">
          {outcome.text}
        </p>
      )}
      {(outcome.kind === "ok" || outcome.kind === "busy") && (
        <p className="text-secondary" role="status">
          {outcome.kind === "ok" && <Check size={14} aria-hidden="true" />}
          {outcome.text}
        </p>
      )}
    </Card>
  );
}
