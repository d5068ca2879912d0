// @vitest-environment jsdom
import { screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { setupViewTests } from "./testing/renderView";

setupViewTests({ core: (core) => core.handle("fetch_update_manifest", () => null) });

describe("start", () => {
  it("has drawn the home view when the start script ends, before any later task runs", async () => {
    Element.prototype.scrollTo = () => undefined; // not in jsdom
    document.body.innerHTML = '<div id="root"></div>';
    await import("./main");
    // No waiting: the engine's first frame may come right after the script.
    expect(screen.getByRole("heading", { level: 1, name: "Tessaro" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "New Project" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Open Project" })).toBeTruthy();
  });
});
