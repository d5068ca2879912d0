// Plain-words feedback that asks the model for a revised version.

import { Send } from "lucide-react";
import { Button } from "../../components";

export interface RefineBoxProps {
  text: string;
  onText(text: string): void;
  busy: boolean;
  onSend(): void;
}

export function RefineBox({ text, onText, busy, onSend }: RefineBoxProps) {
  return (
    <section className="card refine-box" aria-labelledby="refine-heading">
      <h2 id="refine-heading" className="card-title">
        Refine Narrative
      </h2>
      <p className="text-secondary refine-intro">
        Describe what you&apos;d like to change. The AI will revise the narrative based on your
        feedback.
      </p>
      <div className="refine-row">
        <textarea
          rows={2}
          aria-labelledby="refine-heading"
          value={text}
          placeholder={
            'e.g., "Focus more on Maria\'s story", "Make the opening more dramatic", "Cut the factory section"'
          }
          onChange={(event) => onText(event.target.value)}
        />
        <Button
          variant="primary"
          size="icon"
          aria-label="Send refinement feedback"
          disabled={text.trim() === "" || busy}
          onClick={onSend}
        >
          <Send size={18} aria-hidden="true" />
        </Button>
      </div>
    </section>
  );
}
