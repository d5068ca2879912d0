// The speakers of one transcript, each with its name, role, leave-out, "Apply to all
// interviews" and a merge into another speaker. A typed name is stored when the field is left
// or Enter is pressed; Escape puts the stored name back.

import { useId, useState, type KeyboardEvent } from "react";
import { Button, Chip } from "../../../components";
import { sameLabelElsewhere, type SpeakerRole } from "../../../model/speakers";
import type { Speaker, Transcript } from "../../../model/types";
import { selectCurrentProject, useAppStore } from "../../../store";
import "./speakers.css";

function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}

function NameField({
  transcriptId,
  speaker,
  fileName,
}: {
  transcriptId: string;
  speaker: Speaker;
  fileName: string;
}) {
  const renameSpeaker = useAppStore((s) => s.renameSpeaker);
  const [draft, setDraft] = useState<string | null>(null);
  const [refusal, setRefusal] = useState<string | null>(null);
  const messageId = useId();
  const commit = () => {
    if (draft === null) return;
    const outcome = renameSpeaker(transcriptId, speaker.id, draft);
    setRefusal(outcome.ok ? null : outcome.message);
    setDraft(null);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") commit();
    if (event.key === "Escape") {
      setDraft(null);
      setRefusal(null);
    }
  };
  return (
    <div className="speaker-name">
      <input
        className="text-field"
        type="text"
        aria-label={`Name of speaker ${speaker.label} in ${fileName}`}
        aria-describedby={refusal !== null ? messageId : undefined}
        aria-invalid={refusal !== null}
        value={draft ?? speaker.name}
        onChange={(e) => setDraft(e.target.value)}
        onBlur={commit}
        onKeyDown={onKeyDown}
      />
      {refusal !== null && (
        <p id={messageId} className="speaker-refusal text-error" role="alert">
          {refusal}
        </p>
      )}
    </div>
  );
}

function MergeControl({
  transcriptId,
  speaker,
  others,
}: {
  transcriptId: string;
  speaker: Speaker;
  others: Speaker[];
}) {
  const mergeSpeakers = useAppStore((s) => s.mergeSpeakers);
  const [into, setInto] = useState("");
  const target = others.find((s) => s.id === into);
  return (
    <span className="speaker-merge">
      <select
        className="text-field"
        aria-label={`Merge ${speaker.name} (${speaker.label}) into`}
        value={target ? into : ""}
        onChange={(e) => setInto(e.target.value)}
      >
        <option value="">Merge into…</option>
        {others.map((other) => (
          <option key={other.id} value={other.id}>
            {other.name} ({other.label})
          </option>
        ))}
      </select>
      <Button
        size="sm"
        aria-label={
          target
            ? `Merge ${speaker.name} (${speaker.label}) into ${target.name} (${target.label})`
            : undefined
        }
        disabled={!target}
        onClick={() => target && mergeSpeakers(transcriptId, speaker.id, target.id)}
      >
        Merge
      </Button>
    </span>
  );
}

const ROLES = [
  { role: "subject", text: "Subject" },
  { role: "interviewer", text: "Interviewer" },
] as const;

/** "Subject" or "Interviewer" as a radio group: the arrow keys move the choice, as in any. */
function RoleChoice({
  label,
  interviewer,
  onChoose,
}: {
  label: string;
  interviewer: boolean;
  onChoose(role: SpeakerRole): void;
}) {
  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (!["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"].includes(event.key)) return;
    event.preventDefault();
    const next = interviewer ? "subject" : "interviewer";
    onChoose(next);
    const group = event.currentTarget;
    requestAnimationFrame(() => group.querySelector<HTMLElement>(`[data-role="${next}"]`)?.focus());
  };
  return (
    <span className="speaker-role" role="radiogroup" aria-label={label} onKeyDown={onKeyDown}>
      {ROLES.map(({ role, text }) => {
        const checked = (role === "interviewer") === interviewer;
        return (
          <button
            key={role}
            type="button"
            role="radio"
            data-role={role}
            aria-checked={checked}
            tabIndex={checked ? 0 : -1}
            className={checked ? "choice-chip pressed" : "choice-chip"}
            onClick={() => onChoose(role)}
          >
            {text}
          </button>
        );
      })}
    </span>
  );
}

function SpeakerRow({
  transcript,
  speaker,
  segments,
  elsewhere,
}: {
  transcript: Transcript;
  speaker: Speaker;
  segments: number;
  elsewhere: number;
}) {
  const setSpeakerRole = useAppStore((s) => s.setSpeakerRole);
  const setSpeakerExcluded = useAppStore((s) => s.setSpeakerExcluded);
  const applySpeakerToAll = useAppStore((s) => s.applySpeakerToAll);
  const interviewer = speaker.role === "interviewer";
  const others = transcript.speakers.filter((s) => s.id !== speaker.id);
  const who = `${speaker.label} in ${transcript.sourceFileName}`;
  return (
    <li className="speaker-row">
      <span className="speaker-label">
        <Chip>{speaker.label}</Chip>
        <span className="text-muted">{plural(segments, "segment")}</span>
      </span>
      <NameField
        transcriptId={transcript.id}
        speaker={speaker}
        fileName={transcript.sourceFileName}
      />
      <RoleChoice
        label={`Role of speaker ${who}`}
        interviewer={interviewer}
        onChoose={(role) => setSpeakerRole(transcript.id, speaker.id, role)}
      />
      <label className="speaker-leave-out">
        <input
          type="checkbox"
          checked={speaker.excluded === true}
          aria-label={`Leave out speaker ${who}`}
          onChange={(e) => setSpeakerExcluded(transcript.id, speaker.id, e.target.checked)}
        />
        Leave out
      </label>
      {(elsewhere > 0 || others.length > 0) && (
        <span className="speaker-more">
          {elsewhere > 0 && (
            <Button
              size="sm"
              variant="ghost"
              title={`Give speaker ${speaker.label} of ${plural(elsewhere, "other interview")} this name and role`}
              onClick={() => applySpeakerToAll(transcript.id, speaker.id)}
            >
              Apply to all interviews
            </Button>
          )}
          {others.length > 0 && (
            <MergeControl transcriptId={transcript.id} speaker={speaker} others={others} />
          )}
        </span>
      )}
    </li>
  );
}

export function SpeakerEditor({ transcript }: { transcript: Transcript }) {
  const elsewhere = useAppStore((s) => {
    const project = selectCurrentProject(s);
    // One number per speaker, joined, so the row redraws only when a count changes.
    return transcript.speakers
      .map((sp) => (project ? sameLabelElsewhere(project, transcript.id, sp.label) : 0))
      .join(",");
  });
  const counts = new Map<string, number>();
  for (const segment of transcript.segments) {
    counts.set(segment.speakerId, (counts.get(segment.speakerId) ?? 0) + 1);
  }
  const elsewhereCounts = elsewhere.split(",").map(Number);
  if (transcript.speakers.length === 0) {
    return <p className="text-muted">No speakers in this transcript.</p>;
  }
  return (
    <ul className="speaker-list" aria-label={`Speakers of ${transcript.sourceFileName}`}>
      {transcript.speakers.map((speaker, i) => (
        <SpeakerRow
          key={speaker.id}
          transcript={transcript}
          speaker={speaker}
          segments={counts.get(speaker.id) ?? 0}
          elsewhere={elsewhereCounts[i] ?? 0}
        />
      ))}
    </ul>
  );
}
