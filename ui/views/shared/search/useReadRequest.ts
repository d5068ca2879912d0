// A "Read" of a found line, taken by the transcripts view: the transcript's reader opens and the
// line takes the focus, scrolled into the middle of the view.

import { useEffect, useLayoutEffect, useRef } from "react";
import type { Transcript } from "../../../model/types";
import { takeReadRequest, useSearchTargets, type ReadRequest } from "./searchTargets";

export function useReadRequest(
  transcripts: readonly Transcript[] | undefined,
  openReader: (transcriptId: string) => void,
) {
  const request = useSearchTargets((t) => t.read);
  const pending = useRef<ReadRequest | null>(null);
  useEffect(() => {
    if (!request || !transcripts?.some((t) => t.id === request.transcriptId)) return;
    takeReadRequest(request);
    pending.current = request;
    openReader(request.transcriptId);
  }, [request, transcripts, openReader]);
  // After every render until the reader shows the line (it opens in the render after the request).
  useLayoutEffect(() => {
    const wanted = pending.current;
    if (!wanted) return;
    const quoted = wanted.segmentId.replace(/["\\]/g, "\\$&");
    const row = document.querySelector<HTMLElement>(`[data-segment-id="${quoted}"]`);
    if (!row) return;
    pending.current = null;
    // A focus moved by script after a view change is not always drawn as one: the line is
    // marked until it loses the focus.
    row.setAttribute("data-found-line", "");
    row.addEventListener("blur", () => row.removeAttribute("data-found-line"), { once: true });
    row.focus({ preventScroll: true });
    row.scrollIntoView({ block: "center" });
  });
}
