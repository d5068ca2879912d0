// A transcript with no media file (an import that was given none): says so on its card and
// offers to link the file, after which its timelines point at the real media.

import { Link2 } from "lucide-react";
import { Button, Chip } from "../../components";

export function MediaLinkNote({
  name,
  onLink,
}: {
  /** The transcript's name, for the button's accessible name. */
  name: string;
  onLink(): void;
}) {
  return (
    <span className="media-link-note">
      <Chip tone="warning">No media linked</Chip>
      <Button variant="ghost" size="sm" aria-label={`Link media… to ${name}`} onClick={onLink}>
        <Link2 size={14} aria-hidden="true" />
        Link media…
      </Button>
    </span>
  );
}
