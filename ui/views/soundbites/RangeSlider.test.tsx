// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RangeSlider } from "./RangeSlider";

afterEach(cleanup);

function Harness({ onChange }: { onChange(value: [number, number]): void }) {
  const [value, setValue] = useState<[number, number]>([5, 30]);
  return (
    <RangeSlider
      min={3}
      max={60}
      step={1}
      value={value}
      onChange={(next) => {
        onChange(next);
        setValue(next);
      }}
    />
  );
}

const values = () =>
  screen.getAllByRole("slider").map((thumb) => Number(thumb.getAttribute("aria-valuenow")));

describe("RangeSlider", () => {
  it("drags a captured thumb by the pointer's fraction of the track, a step from the other", () => {
    const onChange = vi.fn();
    const { container } = render(<Harness onChange={onChange} />);
    const track = container.querySelector(".range-track") as HTMLElement;
    vi.spyOn(track, "getBoundingClientRect").mockReturnValue({
      left: 100,
      width: 570,
    } as DOMRect);
    const [low, high] = screen.getAllByRole("slider") as [HTMLElement, HTMLElement];
    const capture = vi.fn();
    low.setPointerCapture = capture;

    // Not dragging yet: a move does nothing.
    fireEvent.pointerMove(low, { clientX: 300, pointerId: 1 });
    expect(onChange).not.toHaveBeenCalled();

    fireEvent.pointerDown(low, { button: 0, pointerId: 1 });
    expect(capture).toHaveBeenCalledWith(1);
    // 3 + (124.5 / 570) × 57 = 15.45 → 15
    fireEvent.pointerMove(low, { clientX: 224.5, pointerId: 1 });
    expect(values()).toEqual([15, 30]);
    // Past the high thumb: held one step below it.
    fireEvent.pointerMove(low, { clientX: 600, pointerId: 1 });
    expect(values()).toEqual([29, 30]);
    fireEvent.pointerUp(low, { pointerId: 1 });
    fireEvent.pointerMove(low, { clientX: 100, pointerId: 1 });
    expect(values()).toEqual([29, 30]);

    // Beyond the track's ends the value stays at the bound.
    fireEvent.pointerDown(high, { button: 0, pointerId: 2 });
    fireEvent.pointerMove(high, { clientX: 2000, pointerId: 2 });
    expect(values()).toEqual([29, 60]);
    fireEvent.pointerMove(high, { clientX: -50, pointerId: 2 });
    expect(values()).toEqual([29, 30]);
  });

  it("moves with the keyboard and names its values in seconds", async () => {
    const user = userEvent.setup();
    render(<Harness onChange={() => undefined} />);
    const [low, high] = screen.getAllByRole("slider") as [HTMLElement, HTMLElement];
    expect(low.getAttribute("aria-valuetext")).toBe("5s");
    low.focus();
    await user.keyboard("{ArrowRight}{ArrowUp}");
    expect(values()).toEqual([7, 30]);
    await user.keyboard("{Home}");
    expect(values()).toEqual([3, 30]);
    await user.keyboard("{End}");
    expect(values()).toEqual([29, 30]);
    high.focus();
    await user.keyboard("{PageUp}{ArrowLeft}");
    expect(values()).toEqual([29, 39]);
    expect(screen.getByText("3s")).toBeTruthy();
    expect(screen.getByText("60s")).toBeTruthy();
  });
});
