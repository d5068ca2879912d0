// A segment's text in the reader, and its correction in place: "Correct" opens the text for
// editing, Enter or "Save" applies it, Escape or "Cancel" leaves it as it was. A refused
// correction keeps the editor open with the reason.

import { Check, Pencil, X } from "lucide-react";
import { memo, useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { Button } from "../../components";

export const SegmentText = memo(function SegmentText({
  segmentId,
  text,
  corrected,
  where,
  onCorrect,
}: {
  segmentId: string;
  text: string;
  corrected: boolean;
  /** Names the segment for screen readers, e.g. "segment at 00:01:05". */
  where: string;
  /** Applies a correction; answers the refusal's message, or null. */
  onCorrect(segmentId: string, text: string): string | null;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const field = useRef<HTMLTextAreaElement>(null);
  const cell = useRef<HTMLSpanElement>(null);
  const errorId = useId();
  const editing = draft !== null;

  useEffect(() => {
    if (editing) field.current?.focus();
  }, [editing]);

  const close = () => {
    setDraft(null);
    setError(null);
    // Back to the control that opened the editor, after it is drawn again.
    requestAnimationFrame(() =>
      cell.current?.querySelector<HTMLButtonElement>(".reader-correct")?.focus(),
    );
  };
  const save = () => {
    if (draft === null) return;
    const refusal = onCorrect(segmentId, draft);
    if (refusal !== null) {
      setError(refusal);
      return;
    }
    close();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      save();
    } else if (event.key === "Escape") {
      event.preventDefault();
      close();
    }
  };

  if (!editing) {
    return (
      <span ref={cell} className="reader-text">
        {text}
        {corrected && <span className="reader-corrected"> (corrected)</span>}
        <Button
          variant="ghost"
          size="icon"
          className="reader-correct"
          aria-label={`Correct ${where}`}
          onClick={() => setDraft(text)}
        >
          <Pencil size={14} aria-hidden="true" />
        </Button>
      </span>
    );
  }
  return (
    <span ref={cell} className="reader-text reader-editing">
      <textarea
        ref={field}
        className="reader-field"
        value={draft}
        rows={Math.min(8, Math.max(2, Math.ceil(draft.length / 90)))}
        aria-label={`Corrected text of ${where}`}
        aria-invalid={error !== null}
        aria-describedby={error !== null ? errorId : undefined}
        onChange={(event) => {
          setDraft(event.target.value);
          setError(null);
        }}
        onKeyDown={onKeyDown}
      />
      <span className="reader-edit-actions">
        <Button
          size="sm"
          variant="primary"
          icon={<Check size={14} aria-hidden="true" />}
          onClick={save}
        >
          Save
        </Button>
        <Button size="sm" icon={<X size={14} aria-hidden="true" />} onClick={close}>
          Cancel
        </Button>
      </span>
      {error !== null && (
        <span id={errorId} role="alert" className="reader-edit-error">
          {error}
        </span>
      )}
    </span>
  );
});
