// The next step under a model service's failure: a link to the keys in Settings for a refused
// key, a word about waiting for a rate limit, nothing for anything else. The message above it
// stays as the product words it.

import { nextStepOf, WAIT_TEXT } from "../../model/errorNextStep";
import { useAppStore } from "../../store";

export function ErrorNextStep({ message }: { message: string }) {
  const setView = useAppStore((s) => s.setView);
  const step = nextStepOf(message);
  if (step === "check-key") {
    return (
      <p className="error-next-step">
        <button type="button" className="link-button" onClick={() => setView("settings")}>
          Check the key in Settings
        </button>
      </p>
    );
  }
  if (step === "wait") return <p className="error-next-step">{WAIT_TEXT}</p>;
  return null;
}
