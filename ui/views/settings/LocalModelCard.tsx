// "On this machine": the address and model name of a language-model server and of a speech
// server on the editor's own machine, each with a test, saved together.

import { Check, Save } from "lucide-react";
import { useEffect, useId, useState } from "react";
import { Button, Card } from "../../components";
import { errorText } from "../../model/errorText";
import type { LocalServices } from "../../model/types";
import {
  refreshLocalServices,
  saveLocalServices,
  testLocalModel,
  testLocalSpeech,
} from "../../settings/effects/localServices";
import { useAppStore } from "../../store";
import { LocalServerFields, type ServerFieldTexts } from "./LocalServerFields";

type Outcome =
  { kind: "idle" } | { kind: "busy"; text: string } | { kind: "ok" | "error"; text: string };

const MODEL_TEXTS: ServerFieldTexts = {
  address: "Model server address",
  model: "Model name",
  addressPlaceholder: "http://127.0.0.1:8080/v1",
  modelPlaceholder: "llama3.1:8b",
  test: "Test",
};

const SPEECH_TEXTS: ServerFieldTexts = {
  address: "Speech server address",
  model: "Speech model name",
  addressPlaceholder: "http://127.0.0.1:9000/v1",
  modelPlaceholder: "whisper-1",
  test: "Test Speech Server",
};

export function LocalModelCard() {
  const stored = useAppStore((s) => s.localServices);
  const [fields, setFields] = useState<LocalServices>(stored);
  const [outcome, setOutcome] = useState<Outcome>({ kind: "idle" });
  const id = useId();
  const field = (name: keyof LocalServices) => (value: string) =>
    setFields((now) => ({ ...now, [name]: value }));

  // The fields follow what the core holds once it has answered.
  useEffect(() => {
    let live = true;
    refreshLocalServices().then(
      (services) => live && setFields(services),
      (error: unknown) => live && setOutcome({ kind: "error", text: errorText(error, "") }),
    );
    return () => {
      live = false;
    };
  }, []);

  const busy = outcome.kind === "busy";
  const unchanged =
    fields.modelUrl === stored.modelUrl &&
    fields.modelName === stored.modelName &&
    fields.speechUrl === stored.speechUrl &&
    fields.speechModel === stored.speechModel;

  const save = async () => {
    setOutcome({ kind: "busy", text: "Saving…" });
    try {
      setFields(await saveLocalServices(fields));
      setOutcome({ kind: "ok", text: "Saved" });
    } catch (error) {
      setOutcome({ kind: "error", text: errorText(error, "Could not save") });
    }
  };

  const test = async (which: string, send: () => Promise<string>) => {
    setOutcome({ kind: "busy", text: "Testing…" });
    try {
      const status = await send();
      setOutcome({ kind: "ok", text: `The ${which} answered: ${status}` });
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
      <LocalServerFields
        id={`${id}-model`}
        texts={MODEL_TEXTS}
        url={fields.modelUrl}
        model={fields.modelName}
        busy={busy}
        describedBy={`${id}-description`}
        onUrl={field("modelUrl")}
        onModel={field("modelName")}
        onTest={() => void test("model", () => testLocalModel(fields.modelUrl, fields.modelName))}
      />
      <p className="key-description text-secondary" id={`${id}-speech-description`}>
        A speech server on this computer that speaks the OpenAI audio transcription API with word
        timestamps (for example a whisper server at http://127.0.0.1:9000/v1). The transcripts view
        then offers &ldquo;Transcribe on this machine&rdquo;.
      </p>
      <LocalServerFields
        id={`${id}-speech`}
        texts={SPEECH_TEXTS}
        url={fields.speechUrl}
        model={fields.speechModel}
        busy={busy}
        describedBy={`${id}-speech-description`}
        onUrl={field("speechUrl")}
        onModel={field("speechModel")}
        onTest={() =>
          void test("speech server", () => testLocalSpeech(fields.speechUrl, fields.speechModel))
        }
      />
      <div className="key-row">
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
