// One transcript of the project: its file, how it was made, its size, download and remove.

import { BookOpen, Download, FileText, Trash2 } from "lucide-react";
import { memo } from "react";
import { Button, Chip, type ChipTone } from "../../components";
import { formatDuration } from "../../model/helpers";
import type { ImportMethod, Transcript } from "../../model/types";
import { correctedCount } from "../../transcription/wordAlignment";
import { MediaLinkNote } from "./MediaLinkNote";

const BADGES: Record<ImportMethod, { label: string; tone: ChipTone }> = {
  assemblyai: { label: "Transcribed", tone: "success" },
  local: { label: "Transcribed on this machine", tone: "success" },
  srt: { label: "SRT", tone: "accent" },
  text: { label: "Text", tone: "neutral" },
};

function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}

export const TranscriptCard = memo(function TranscriptCard({
  transcript,
  reading,
  onRead,
  onDownload,
  onRemove,
  onLinkMedia,
}: {
  transcript: Transcript;
  /** Whether the transcript's reader is open below the card. */
  reading: boolean;
  onRead(id: string): void;
  onDownload(id: string): void;
  onRemove(id: string): void;
  onLinkMedia(id: string): void;
}) {
  const badge = BADGES[transcript.importMethod] ?? BADGES.text;
  const name = transcript.sourceFileName;
  const corrected = correctedCount(transcript);
  return (
    <li className="transcript-card">
      <FileText size={20} className="transcript-icon" aria-hidden="true" />
      <div className="transcript-body">
        <span className="transcript-name mono" title={transcript.mediaFilePath || name}>
          {name}
        </span>
        <span className="transcript-meta">
          <Chip tone={badge.tone}>{badge.label}</Chip>
          {corrected > 0 && (
            <span title={`${plural(corrected, "segment")} corrected by hand`}>
              <Chip tone="warning">Corrected</Chip>
            </span>
          )}
          <span className="mono">{formatDuration(transcript.durationSeconds)}</span>
          <span>{transcript.segments.length} segments</span>
          <span>{plural(transcript.speakers.length, "speaker")}</span>
          {!transcript.mediaFilePath && (
            <MediaLinkNote name={name} onLink={() => onLinkMedia(transcript.id)} />
          )}
        </span>
      </div>
      <Button
        variant="ghost"
        size="icon"
        aria-label={`Read transcript of ${name}`}
        aria-expanded={reading}
        onClick={() => onRead(transcript.id)}
      >
        <BookOpen size={16} aria-hidden="true" />
      </Button>
      <Button
        variant="ghost"
        size="icon"
        aria-label={`Download transcript for ${name}`}
        onClick={() => onDownload(transcript.id)}
      >
        <Download size={16} aria-hidden="true" />
      </Button>
      <Button
        variant="ghost"
        size="icon"
        aria-label={`Remove ${name}`}
        onClick={() => onRemove(transcript.id)}
      >
        <Trash2 size={16} aria-hidden="true" />
      </Button>
    </li>
  );
});
