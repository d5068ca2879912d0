// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { QuoteReport } from "../../../ai/quotes";
import { QuoteBadge } from "./QuoteBadge";

const differs: QuoteReport = {
  check: {
    status: "differs",
    transcriptText: "We lost forty-two houses that spring.",
    rangeWords: [
      { text: "We", inQuote: true },
      { text: "lost", inQuote: true },
      { text: "houses", inQuote: false },
    ],
  },
  fix: { startTime: 50, endTime: 54.4, distance: 0 },
};

describe("QuoteBadge", () => {
  afterEach(cleanup);

  it("names a matching quote for screen readers and offers nothing more", () => {
    render(
      <QuoteBadge
        report={{ check: { status: "matches", transcriptText: "", rangeWords: [] }, fix: null }}
      />,
    );
    expect(screen.getByRole("img", { name: "Quote matches the transcript" })).toBeTruthy();
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("shows the transcript's words on demand, marks those the quote lacks, and fixes the timing", async () => {
    const onFixTiming = vi.fn();
    const user = userEvent.setup();
    const { container } = render(<QuoteBadge report={differs} onFixTiming={onFixTiming} />);
    const toggle = screen.getByRole("button", {
      name: "Quote differs from the transcript. Show the transcript's words",
    });
    expect(toggle.getAttribute("aria-expanded")).toBe("false");
    await user.click(toggle);
    expect(toggle.getAttribute("aria-expanded")).toBe("true");
    expect(screen.getByRole("note").textContent).toContain("We lost houses");
    expect([...container.querySelectorAll("mark")].map((m) => m.textContent)).toEqual(["houses"]);
    await user.click(
      screen.getByRole("button", { name: "Fix timing: move to 00:00:50 – 00:00:54" }),
    );
    expect(onFixTiming).toHaveBeenCalledTimes(1);
  });

  it("offers no fix without a place the quote is said, or without a handler", () => {
    const { rerender } = render(
      <QuoteBadge report={{ ...differs, fix: null }} onFixTiming={() => {}} />,
    );
    expect(screen.queryByRole("button", { name: /Fix timing/ })).toBeNull();
    rerender(<QuoteBadge report={differs} />);
    expect(screen.queryByRole("button", { name: /Fix timing/ })).toBeNull();
  });
});
