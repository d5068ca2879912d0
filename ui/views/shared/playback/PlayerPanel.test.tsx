// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { keepPlayingRowClear } from "./keepClear";
import { PlayerPanel } from "./PlayerPanel";
import type { Playback, PlaybackStatus } from "./usePlayback";

vi.mock("./keepClear", () => ({ keepPlayingRowClear: vi.fn() }));

function playback(status: PlaybackStatus, message = ""): Playback {
  return {
    request: { key: "c1", mediaFilePath: "/m/a.mp4", startTime: 64, endTime: 70, title: "Ana" },
    status,
    message,
    hasPicture: true,
    toggle: vi.fn(),
    stop: vi.fn(),
    isPlaying: () => status === "playing",
    mediaRef: vi.fn(),
  };
}

describe("PlayerPanel", () => {
  afterEach(cleanup);

  it("says the preview is being prepared while the core cuts it, with play disabled", () => {
    render(<PlayerPanel playback={playback("checking")} />);
    expect(screen.getByRole("status").textContent).toBe("Preparing preview…");
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect((screen.getByRole("button", { name: "Play" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows the file's time: the range's start plus the element's time into the cut", () => {
    render(<PlayerPanel playback={playback("playing")} />);
    const video = screen.getByTestId("player-media") as HTMLVideoElement;
    Object.defineProperty(video, "currentTime", { value: 2.5, configurable: true });
    fireEvent(video, new Event("timeupdate"));
    expect(screen.getByText(/00:01:06 ·/).textContent).toBe("00:01:06 · 00:01:04 – 00:01:10");
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("2.5");
    expect(video.dataset.sourceStart).toBe("64");
  });

  it("shows why a range cannot be played instead of the progress", () => {
    render(<PlayerPanel playback={playback("error", "Too long.")} />);
    expect(screen.getByRole("alert").textContent).toBe("Too long.");
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("keeps the playing row clear again whenever the panel's height changes", () => {
    const observed: { target: Element; callback: () => void }[] = [];
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(private readonly callback: () => void) {}
        observe(target: Element) {
          observed.push({ target, callback: this.callback });
        }
        disconnect() {
          observed.length = 0;
        }
      },
    );
    const keep = vi.mocked(keepPlayingRowClear);
    keep.mockClear();
    const { unmount } = render(<PlayerPanel playback={playback("playing")} />);
    const panel = screen.getByRole("region", { name: "Player" });
    expect(observed.map((o) => o.target)).toEqual([panel]);
    // The picture arrives: the panel grows.
    observed[0]!.callback();
    expect(keep).toHaveBeenLastCalledWith(panel, "c1");
    unmount();
    expect(observed).toEqual([]);
    vi.unstubAllGlobals();
  });
});
