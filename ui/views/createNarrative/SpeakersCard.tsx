// The speakers of every interview, named and marked before the rough cut is asked for: the
// interviewer and the speakers left out send no line to the model.

import { Card } from "../../components";
import type { Transcript } from "../../model/types";
import { SpeakerEditor } from "../shared/speakers/SpeakerEditor";

export function SpeakersCard({ transcripts }: { transcripts: readonly Transcript[] }) {
  if (transcripts.length === 0) return null;
  return (
    <Card title="Speakers" aria-label="Speakers" className="create-card speakers-card">
      <p className="text-secondary card-subtitle">
        Name each speaker. Interviewers and speakers left out are not sent to the AI.
      </p>
      {transcripts.map((transcript) => (
        <section
          key={transcript.id}
          className="speakers-transcript"
          aria-label={transcript.sourceFileName}
        >
          <h3 className="speakers-transcript-name mono">{transcript.sourceFileName}</h3>
          <SpeakerEditor transcript={transcript} />
        </section>
      ))}
    </Card>
  );
}
