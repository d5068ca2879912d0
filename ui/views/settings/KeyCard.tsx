import { Check, Eye, EyeOff, Loader2, X } from "lucide-react";
import { useState } from "react";
import { Button, Card } from "../../components";
import { STORED_PLACEHOLDER, type KeyCardInfo } from "../../model/providers";

export type TestState = "idle" | "testing" | "success" | "error";

const TEST_LABELS: Record<TestState, string> = {
  idle: "Test",
  testing: "Testing...",
  success: "Valid",
  error: "Failed",
};

function testIcon(state: TestState) {
  switch (state) {
    case "testing":
      return <Loader2 size={14} className="spinner" aria-hidden="true" />;
    case "success":
      return <Check size={14} aria-hidden="true" />;
    case "error":
      return <X size={14} aria-hidden="true" />;
    case "idle":
      return undefined;
  }
}

export function KeyCard({
  info,
  value,
  stored,
  testState,
  onChange,
  onTest,
}: {
  info: KeyCardInfo;
  value: string;
  stored: boolean;
  testState: TestState;
  onChange(value: string): void;
  onTest(): void;
}) {
  const [shown, setShown] = useState(false);
  const blank = value.trim() === "";
  const descriptionId = `${info.fieldId}-description`;
  return (
    <Card className="key-card" aria-labelledby={`${info.fieldId}-label`}>
      <label htmlFor={info.fieldId} id={`${info.fieldId}-label`} className="field-label">
        {info.label}
      </label>
      <p id={descriptionId} className="key-description text-secondary">
        {info.description}
        {info.console && (
          <>
            {" "}
            <a href={info.console.href} target="_blank" rel="noreferrer">
              {info.console.text}
            </a>
          </>
        )}
      </p>
      <div className="key-row">
        <div className="key-input">
          <input
            id={info.fieldId}
            className="text-field mono"
            type={shown ? "text" : "password"}
            value={value}
            placeholder={stored ? STORED_PLACEHOLDER : info.hint}
            autoComplete="off"
            spellCheck={false}
            aria-describedby={descriptionId}
            onChange={(event) => onChange(event.target.value)}
          />
          <Button
            variant="ghost"
            size="icon"
            className="key-visibility"
            aria-label={shown ? "Hide API key" : "Show API key"}
            onClick={() => setShown((s) => !s)}
          >
            {shown ? <EyeOff size={16} aria-hidden="true" /> : <Eye size={16} aria-hidden="true" />}
          </Button>
        </div>
        <Button
          className={`key-test key-test-${testState}`}
          disabled={blank || testState === "testing"}
          icon={testIcon(testState)}
          onClick={onTest}
        >
          {TEST_LABELS[testState]}
        </Button>
      </div>
    </Card>
  );
}
