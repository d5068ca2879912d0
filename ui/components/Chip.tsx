import type { ReactNode } from "react";

export type ChipTone = "neutral" | "accent" | "success" | "warning" | "error";

export function Chip({ tone = "neutral", children }: { tone?: ChipTone; children: ReactNode }) {
  return <span className={tone === "neutral" ? "chip" : `chip chip-${tone}`}>{children}</span>;
}
