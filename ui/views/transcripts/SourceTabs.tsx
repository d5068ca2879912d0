// The two ways in: transcribing media files, or importing a transcript file.

import { FileUp, Loader2, Mic, Subtitles, FileText } from "lucide-react";
import { useRef, useState, type KeyboardEvent } from "react";
import { Button } from "../../components";
import { isKeptOnThisMachine } from "../../model/localOnly";
import { selectCurrentProject, useAppStore } from "../../store";
import type { TranscriptionPlace } from "../../transcription/effects/batch";
import { LocalTranscribe } from "./LocalTranscribe";

type Tab = "transcribe" | "import";
const TABS: { id: Tab; label: string }[] = [
  { id: "transcribe", label: "Transcribe Audio" },
  { id: "import", label: "Import File" },
];

function TranscribeTab({ onTranscribe }: { onTranscribe(place: TranscriptionPlace): void }) {
  const isTranscribing = useAppStore((s) => s.isTranscribing);
  const progress = useAppStore((s) => s.transcriptionProgress);
  const hasKey = useAppStore((s) => s.apiKeyStatus.assemblyai);
  const setView = useAppStore((s) => s.setView);
  const kept = useAppStore((s) => isKeptOnThisMachine(selectCurrentProject(s)));
  const runsHere = useAppStore((s) => s.batchQueue.some((e) => e.onThisMachine));
  const local = <LocalTranscribe kept={kept} onTranscribe={() => onTranscribe("this-machine")} />;
  // Nothing of a project kept on this machine goes to the cloud service: it is not offered.
  if (kept) return local;
  const busyHere = isTranscribing && !runsHere;
  return (
    <>
      <p className="text-secondary tab-intro">
        Select audio or video files to transcribe with AssemblyAI. Video files will have audio
        extracted automatically. Provides word-level timestamps and speaker detection.
      </p>
      <Button
        variant="primary"
        disabled={isTranscribing || !hasKey}
        aria-busy={busyHere || undefined}
        icon={
          busyHere ? (
            <Loader2 size={16} className="spinner" aria-hidden="true" />
          ) : (
            <Mic size={16} aria-hidden="true" />
          )
        }
        onClick={() => onTranscribe("cloud")}
      >
        {busyHere ? (
          <span role="status">{progress !== "" ? progress : "Processing..."}</span>
        ) : (
          "Select Files to Transcribe"
        )}
      </Button>
      {!hasKey && (
        <p className="key-warning">
          <span className="text-warning">AssemblyAI API key not set.</span>{" "}
          <button type="button" className="link-button" onClick={() => setView("settings")}>
            Go to Settings
          </button>
        </p>
      )}
      {local}
    </>
  );
}

function ImportTab({ onImportSrt, onImportText }: { onImportSrt(): void; onImportText(): void }) {
  return (
    <>
      <p className="text-secondary tab-intro">
        Import an existing transcript file. SRT files provide timestamps; plain text will use
        estimated timing.
      </p>
      <div className="button-row tab-buttons">
        <Button icon={<Subtitles size={16} aria-hidden="true" />} onClick={onImportSrt}>
          Import SRT
        </Button>
        <Button icon={<FileText size={16} aria-hidden="true" />} onClick={onImportText}>
          Import Text
        </Button>
      </div>
    </>
  );
}

export function SourceTabs(props: {
  onTranscribe(place: TranscriptionPlace): void;
  onImportSrt(): void;
  onImportText(): void;
}) {
  const [tab, setTab] = useState<Tab>("transcribe");
  const refs = useRef(new Map<Tab, HTMLButtonElement>());
  // Arrow keys move between the tabs, as in every tab list.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    event.preventDefault();
    const next: Tab = tab === "transcribe" ? "import" : "transcribe";
    setTab(next);
    refs.current.get(next)?.focus();
  };
  return (
    <section className="card source-tabs">
      <div role="tablist" aria-label="Add transcripts" className="tab-list" onKeyDown={onKeyDown}>
        {TABS.map(({ id, label }) => (
          <button
            key={id}
            ref={(element) => {
              if (element) refs.current.set(id, element);
            }}
            type="button"
            role="tab"
            id={`tab-${id}`}
            aria-selected={tab === id}
            aria-controls={`panel-${id}`}
            tabIndex={tab === id ? 0 : -1}
            className="tab"
            onClick={() => setTab(id)}
          >
            {id === "transcribe" ? (
              <Mic size={15} aria-hidden="true" />
            ) : (
              <FileUp size={15} aria-hidden="true" />
            )}
            {label}
          </button>
        ))}
      </div>
      <div role="tabpanel" id={`panel-${tab}`} aria-labelledby={`tab-${tab}`} className="tab-panel">
        {tab === "transcribe" ? (
          <TranscribeTab onTranscribe={props.onTranscribe} />
        ) : (
          <ImportTab onImportSrt={props.onImportSrt} onImportText={props.onImportText} />
        )}
      </div>
    </section>
  );
}
