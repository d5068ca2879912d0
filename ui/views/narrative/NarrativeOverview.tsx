// What the model says about its cut: its approach, its themes and who speaks how much.

import { memo } from "react";
import { Card, Chip } from "../../components";
import type { Narrative } from "../../model/types";
import { shareText, speakerBalance } from "./model/speakerBalance";

export const NarrativeOverview = memo(function NarrativeOverview({
  narrative,
}: {
  narrative: Narrative;
}) {
  const hasClips = narrative.sections.some((section) => section.clips.length > 0);
  const shares = hasClips ? speakerBalance(narrative.sections) : [];
  const themes = narrative.themes ?? [];
  return (
    <>
      <Card title="Editorial Approach" className="editorial-approach">
        <p className="editorial-summary">{narrative.editorialSummary}</p>
      </Card>
      {themes.length > 0 && (
        <ul className="chip-row theme-chips" aria-label="Themes">
          {themes.map((theme, i) => (
            <li key={i}>
              <Chip tone="accent">{theme.name}</Chip>
            </li>
          ))}
        </ul>
      )}
      {hasClips && (
        <Card title="Speaker Balance" className="speaker-balance">
          <ul className="balance-list">
            {shares.map((share) => (
              <li key={share.name} className="balance-row">
                <span className="balance-name">{share.name}</span>
                <span className="balance-bar" aria-hidden="true">
                  <span style={{ width: `${share.percent}%` }} />
                </span>
                <span className="balance-value mono">{shareText(share)}</span>
              </li>
            ))}
          </ul>
        </Card>
      )}
    </>
  );
});
