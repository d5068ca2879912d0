// A two-thumb slider for a range of whole numbers: dragged with a captured pointer, or moved
// with the keyboard like any slider (arrows by one step, Page keys by ten, Home and End).

import { useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { dragThumb, trackFraction, valueAtFraction, type Thumb } from "../../soundbites/controls";

export interface RangeSliderProps {
  min: number;
  max: number;
  step: number;
  value: readonly [number, number];
  onChange(value: [number, number]): void;
  /** Accessible names of the two thumbs. */
  thumbLabels?: readonly [string, string];
  disabled?: boolean;
}

const PAGE_STEPS = 10;

export function RangeSlider({
  min,
  max,
  step,
  value,
  onChange,
  thumbLabels = ["Minimum", "Maximum"],
  disabled = false,
}: RangeSliderProps) {
  const bounds = { min, max, step };
  const track = useRef<HTMLDivElement>(null);
  const [dragging, setDragging] = useState<Thumb | null>(null);
  const [low, high] = value;

  const change = (thumb: Thumb, to: number) => {
    const clamped = Math.min(max, Math.max(min, to));
    const next = dragThumb(value, thumb, clamped, bounds);
    if (next[0] !== low || next[1] !== high) onChange(next);
  };

  const onPointerDown = (thumb: Thumb) => (event: PointerEvent<HTMLDivElement>) => {
    if (disabled || event.button !== 0) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    event.currentTarget.focus();
    setDragging(thumb);
  };

  const onPointerMove = (thumb: Thumb) => (event: PointerEvent<HTMLDivElement>) => {
    if (dragging !== thumb || !track.current) return;
    const rect = track.current.getBoundingClientRect();
    if (rect.width <= 0) return;
    change(thumb, valueAtFraction((event.clientX - rect.left) / rect.width, bounds));
  };

  const endDrag = () => setDragging(null);

  const onKeyDown = (thumb: Thumb) => (event: KeyboardEvent<HTMLDivElement>) => {
    if (disabled) return;
    const current = thumb === "low" ? low : high;
    const moves: Record<string, number> = {
      ArrowLeft: current - step,
      ArrowDown: current - step,
      ArrowRight: current + step,
      ArrowUp: current + step,
      PageDown: current - PAGE_STEPS * step,
      PageUp: current + PAGE_STEPS * step,
      Home: min,
      End: max,
    };
    const to = moves[event.key];
    if (to === undefined) return;
    // The page's list keyboard listens on the document: these keys are the slider's.
    event.preventDefault();
    event.stopPropagation();
    change(thumb, to);
  };

  const percent = (v: number) => `${trackFraction(v, bounds) * 100}%`;

  const thumb = (which: Thumb, at: number, label: string) => (
    <div
      role="slider"
      tabIndex={disabled ? -1 : 0}
      aria-label={label}
      aria-valuemin={which === "low" ? min : low + step}
      aria-valuemax={which === "low" ? high - step : max}
      aria-valuenow={at}
      aria-valuetext={`${at}s`}
      aria-disabled={disabled || undefined}
      className={dragging === which ? "range-thumb dragging" : "range-thumb"}
      style={{ left: percent(at) }}
      onPointerDown={onPointerDown(which)}
      onPointerMove={onPointerMove(which)}
      onPointerUp={endDrag}
      onPointerCancel={endDrag}
      onLostPointerCapture={endDrag}
      onKeyDown={onKeyDown(which)}
    >
      <span className="range-thumb-label mono" aria-hidden="true">
        {at}s
      </span>
    </div>
  );

  return (
    <div className={disabled ? "range-slider disabled" : "range-slider"}>
      <div className="range-track" ref={track}>
        <div
          className="range-fill"
          style={{ left: percent(low), width: `calc(${percent(high)} - ${percent(low)})` }}
        />
        {thumb("low", low, thumbLabels[0])}
        {thumb("high", high, thumbLabels[1])}
      </div>
      <div className="range-bounds mono" aria-hidden="true">
        <span>{min}s</span>
        <span>{max}s</span>
      </div>
    </div>
  );
}
