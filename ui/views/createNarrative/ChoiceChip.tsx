import type { ReactNode } from "react";

/** A chip that is a toggle button: pressed while its choice is the one made. */
export function ChoiceChip({
  pressed,
  onClick,
  children,
}: {
  pressed: boolean;
  onClick(): void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={pressed ? "choice-chip pressed" : "choice-chip"}
      aria-pressed={pressed}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
