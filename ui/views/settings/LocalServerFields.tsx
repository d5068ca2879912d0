// The address and model name of one server on this machine, with its own "Test".

import { Loader2 } from "lucide-react";
import { Button } from "../../components";

export interface ServerFieldTexts {
  address: string;
  model: string;
  addressPlaceholder: string;
  modelPlaceholder: string;
  test: string;
}

export function LocalServerFields({
  id,
  texts,
  url,
  model,
  busy,
  describedBy,
  onUrl,
  onModel,
  onTest,
}: {
  id: string;
  texts: ServerFieldTexts;
  url: string;
  model: string;
  busy: boolean;
  describedBy: string;
  onUrl(value: string): void;
  onModel(value: string): void;
  onTest(): void;
}) {
  return (
    <>
      <label htmlFor={`${id}-url`} className="field-label">
        {texts.address}
      </label>
      <input
        id={`${id}-url`}
        className="text-field mono"
        value={url}
        placeholder={texts.addressPlaceholder}
        autoComplete="off"
        spellCheck={false}
        aria-describedby={describedBy}
        onChange={(event) => onUrl(event.target.value)}
      />
      <label htmlFor={`${id}-model`} className="field-label">
        {texts.model}
      </label>
      <input
        id={`${id}-model`}
        className="text-field mono"
        value={model}
        placeholder={texts.modelPlaceholder}
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => onModel(event.target.value)}
      />
      <div className="key-row">
        <Button
          disabled={busy || url.trim() === "" || model.trim() === ""}
          icon={busy ? <Loader2 size={14} className="spinner" aria-hidden="true" /> : undefined}
          onClick={onTest}
        >
          {texts.test}
        </Button>
      </div>
    </>
  );
}
