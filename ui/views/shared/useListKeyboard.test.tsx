// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useListKeyboard, type ListKeyboardOptions } from "./useListKeyboard";

afterEach(cleanup);

function List({ order, options }: { order: string[]; options?: ListKeyboardOptions }) {
  const [focused, setFocused] = useListKeyboard(order, options);
  return (
    <div>
      <output aria-label="focused">{focused ?? "none"}</output>
      <input aria-label="note" />
      <input type="checkbox" aria-label="pick" />
      <button type="button" onClick={() => setFocused("b")}>
        Focus b
      </button>
    </div>
  );
}

const shown = () => screen.getByLabelText("focused").textContent;

describe("useListKeyboard", () => {
  it("moves over the list with the arrows, Home and End, suppressing the page's scrolling", async () => {
    const user = userEvent.setup();
    const onFocusChange = vi.fn();
    render(<List order={["a", "b", "c"]} options={{ onFocusChange }} />);
    await user.keyboard("{ArrowDown}");
    expect(shown()).toBe("a");
    await user.keyboard("{ArrowDown}{ArrowDown}{ArrowDown}");
    expect(shown()).toBe("c");
    await user.keyboard("{Home}");
    expect(shown()).toBe("a");
    await user.keyboard("{End}{ArrowUp}");
    expect(shown()).toBe("b");
    expect(onFocusChange.mock.calls.map(([key]) => key)).toEqual(["a", "b", "c", "a", "c", "b"]);
    expect(fireEvent.keyDown(document.body, { key: "ArrowDown" })).toBe(false);
    expect(fireEvent.keyDown(document.body, { key: "x" })).toBe(true);
  });

  it("leaves keys typed into a text field alone, but not those on a check box", async () => {
    const user = userEvent.setup();
    render(<List order={["a", "b"]} />);
    await user.click(screen.getByLabelText("note"));
    await user.keyboard("{ArrowDown}");
    expect(shown()).toBe("none");
    await user.click(screen.getByLabelText("pick"));
    await user.keyboard("{ArrowDown}");
    expect(shown()).toBe("a");
  });

  it("does nothing while disabled or with an empty list, and follows a new order", async () => {
    const user = userEvent.setup();
    const { rerender } = render(<List order={["a", "b"]} options={{ enabled: false }} />);
    await user.keyboard("{ArrowDown}");
    expect(shown()).toBe("none");
    rerender(<List order={[]} />);
    expect(fireEvent.keyDown(document.body, { key: "ArrowDown" })).toBe(true);
    rerender(<List order={["a", "b", "c"]} />);
    await user.click(screen.getByRole("button", { name: "Focus b" }));
    // b's group collapsed: b is no longer found, so the next move starts at the first item.
    rerender(<List order={["a", "c"]} />);
    await user.keyboard("{ArrowDown}");
    expect(shown()).toBe("a");
  });

  it("asks the view's own keys first and passes the focused key", async () => {
    const user = userEvent.setup();
    const onKey = vi.fn((event: KeyboardEvent) => event.key === "p" || event.altKey);
    render(<List order={["a", "b"]} options={{ onKey }} />);
    await user.keyboard("{ArrowDown}p{Alt>}{ArrowDown}{/Alt}");
    expect(shown()).toBe("a");
    expect(onKey).toHaveBeenCalledWith(expect.objectContaining({ key: "p" }), "a");
    expect(fireEvent.keyDown(document.body, { key: "p" })).toBe(false);
  });
});
