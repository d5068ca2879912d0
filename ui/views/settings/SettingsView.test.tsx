// @vitest-environment jsdom
import { act, cleanup, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ArgsOf } from "../../bridge";
import { keyStoreName } from "../../model/providers";
import type { ApiKeyStatus, LocalServices } from "../../model/types";
import { backupPathFor } from "../../project/backupNames";
import { appStore } from "../../store";
import { failWith } from "../../testing/fakeCore";
import { renderView, setupViewTests } from "../../testing/renderView";
import { project } from "../../testing/sampleProject";
import { OpenUpdateDialogContext } from "../update/updateDialogContext";
import { SettingsView } from "./SettingsView";

let status: ApiKeyStatus;
let services: LocalServices;
const saved: [string, string][] = [];
const own = globalThis as { __TESSARO_VERSION__?: unknown };

/** The key store: remembers each saved key as typed. */
function storeKey({ provider, value }: ArgsOf<"save_api_key">): null {
  saved.push([provider, value]);
  status = { ...status, [provider]: value.trim() !== "" };
  return null;
}

const kit = setupViewTests({
  state: () => ({ currentView: "settings", previousView: "narrative" }),
  core: (core) =>
    core
      .handle("get_api_key_status", () => ({ ...status }))
      .handle("save_api_key", storeKey)
      .handle("list_reachable_paths", () => [])
      .handle("get_local_services", () => ({ ...services })),
});

beforeEach(() => {
  status = { anthropic: true, assemblyai: false, google: false, openai: false };
  services = { modelUrl: "", modelName: "", speechUrl: "", speechModel: "" };
  saved.length = 0;
  own.__TESSARO_VERSION__ = "1.2.0";
});

afterEach(() => {
  delete own.__TESSARO_VERSION__;
});

function field(label: string): HTMLInputElement {
  return screen.getByLabelText(label, { selector: "input" });
}

function card(label: string): HTMLElement {
  return screen.getByRole("region", { name: label });
}

describe("key cards", () => {
  it("hint at the key form, or at the stored key, and link the key consoles", async () => {
    const { user } = renderView(<SettingsView />);
    await waitFor(() =>
      expect(field("Anthropic API Key").placeholder).toBe(
        "•••••••• saved — enter a new key to replace",
      ),
    );
    expect(field("Google AI API Key").placeholder).toBe("AIza…");
    expect(field("OpenAI API Key").placeholder).toBe("sk-…");
    expect(field("AssemblyAI API Key").placeholder).toBe("Your AssemblyAI API key");
    const link = within(card("OpenAI API Key")).getByRole("link");
    expect(link.getAttribute("href")).toBe("https://platform.openai.com/api-keys");
    expect(link.getAttribute("target")).toBe("_blank");
    expect(field("Anthropic API Key").value).toBe("");

    const google = field("Google AI API Key");
    expect(google.type).toBe("password");
    await user.click(
      within(card("Google AI API Key")).getByRole("button", { name: "Show API key" }),
    );
    expect(google.type).toBe("text");
    await user.click(
      within(card("Google AI API Key")).getByRole("button", { name: "Hide API key" }),
    );
    expect(google.type).toBe("password");
  });

  it("test a key: Valid for 3 s, Failed with the explanation for 15 s", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    kit.core.answerInTurn(
      "test_api_key",
      () => null,
      failWith('OpenAI error (401 Unauthorized): {"error":"insufficient_quota"}'),
    );
    const { user, advanceTime } = renderView(<SettingsView />, { fakeTimers: true });
    const openai = card("OpenAI API Key");
    const test = within(openai).getByRole("button", { name: "Test" }) as HTMLButtonElement;
    expect(test.disabled).toBe(true);
    await user.type(field("OpenAI API Key"), " sk-x ");
    await user.click(test);
    expect(await within(openai).findByRole("button", { name: "Valid" })).toBeTruthy();
    expect(kit.core.callsOf("test_api_key")[0]!.args).toEqual({
      provider: "openai",
      key: " sk-x ",
    });
    advanceTime(3000);
    expect(within(openai).getByRole("button", { name: "Test" })).toBeTruthy();

    await user.click(within(openai).getByRole("button", { name: "Test" }));
    expect(await within(openai).findByRole("button", { name: "Failed" })).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe(
      "Invalid API key — check the value and try again.",
    );
    advanceTime(14000);
    expect(within(openai).getByRole("button", { name: "Failed" })).toBeTruthy();
    advanceTime(1000);
    expect(within(openai).getByRole("button", { name: "Test" })).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("save the filled keys as typed, empty every field and say so for 2 s", async () => {
    const { user, advanceTime } = renderView(<SettingsView />, { fakeTimers: true });
    await user.type(field("OpenAI API Key"), "sk-o");
    await user.type(field("AssemblyAI API Key"), "0123abcd");
    await user.type(field("Anthropic API Key"), "sk-ant-a ");
    await user.type(field("Google AI API Key"), "   ");
    await user.click(screen.getByRole("button", { name: "Save API Keys" }));
    expect(await screen.findByRole("button", { name: "Saved to Keychain" })).toBeTruthy();
    expect(saved).toEqual([
      ["anthropic", "sk-ant-a "],
      ["assemblyai", "0123abcd"],
      ["openai", "sk-o"],
    ]);
    for (const label of [
      "Anthropic API Key",
      "Google AI API Key",
      "OpenAI API Key",
      "AssemblyAI API Key",
    ]) {
      expect(field(label).value).toBe("");
    }
    expect(appStore.getState().apiKeyStatus).toEqual({
      anthropic: true,
      assemblyai: true,
      google: false,
      openai: true,
    });
    expect(field("AssemblyAI API Key").placeholder).toBe(
      "•••••••• saved — enter a new key to replace",
    );
    advanceTime(2000);
    expect(screen.getByRole("button", { name: "Save API Keys" })).toBeTruthy();
  });

  it("with every field empty only refresh the status and say saved", async () => {
    status = { anthropic: false, assemblyai: false, google: true, openai: false };
    const { user } = renderView(<SettingsView />);
    await user.click(screen.getByRole("button", { name: "Save API Keys" }));
    expect(await screen.findByRole("button", { name: "Saved to Keychain" })).toBeTruthy();
    expect(saved).toEqual([]);
    expect(appStore.getState().apiKeyStatus.google).toBe(true);
  });

  it("keep what was typed when a save fails, and show the key store's message", async () => {
    kit.core.handle("save_api_key", failWith("Failed to store key: the collection is locked"));
    const { user } = renderView(<SettingsView />);
    await user.type(field("AssemblyAI API Key"), "abc");
    await user.click(screen.getByRole("button", { name: "Save API Keys" }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "Failed to store key: the collection is locked",
    );
    expect(field("AssemblyAI API Key").value).toBe("abc");
    expect(screen.getByRole("button", { name: "Save API Keys" })).toBeTruthy();
  });

  it("show the keys that did get stored when another one failed", async () => {
    kit.core.handle("save_api_key", (args) => {
      if (args.provider === "assemblyai") throw new Error("Failed to store key: disk full");
      return storeKey(args);
    });
    const { user } = renderView(<SettingsView />);
    await user.type(field("AssemblyAI API Key"), "abc");
    await user.type(field("OpenAI API Key"), "sk-1");
    await user.click(screen.getByRole("button", { name: "Save API Keys" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Failed to store key: disk full");
    await waitFor(() => expect(appStore.getState().apiKeyStatus.openai).toBe(true));
    expect(field("OpenAI API Key").value).toBe("sk-1");
  });

  it("check the key store: Keys Loaded or No Keys Found for 3 s", async () => {
    const { user, advanceTime } = renderView(<SettingsView />, { fakeTimers: true });
    await user.click(screen.getByRole("button", { name: "Check Keychain" }));
    expect(await screen.findByRole("button", { name: "Keys Loaded" })).toBeTruthy();
    advanceTime(3000);
    status = { anthropic: false, assemblyai: false, google: false, openai: false };
    await user.click(screen.getByRole("button", { name: "Check Keychain" }));
    expect(await screen.findByRole("button", { name: "No Keys Found" })).toBeTruthy();
  });
});

describe("settings panels", () => {
  it("restore a backup in place of the open project", async () => {
    const current = project({ name: "Now", filePath: "/home/u/F/My.Film.tessaro" });
    const other = project({ name: "Other", filePath: "/home/u/F/Other.tessaro" });
    const backup = backupPathFor(current.filePath, new Date("2026-02-03T04:05:06Z"), "narrative");
    kit.core.files.set(current.filePath, JSON.stringify(current));
    kit.core.files.set(backup, JSON.stringify({ ...current, name: "Then" }));
    appStore.getState().setProjects([current, other]);
    appStore.getState().setCurrentProject(current.id);
    const { user, advanceTime } = renderView(<SettingsView />, { fakeTimers: true });

    const panel = card("Project Backups");
    await user.click(await within(panel).findByRole("button", { name: "Restore" }));
    const dialog = screen.getByRole("dialog", { name: "Restore from Backup" });
    expect(dialog.textContent).toContain(
      "This will replace your current project data with the backup from",
    );
    expect(dialog.textContent).toContain(
      "(Narrative). Any changes made since this backup will be lost.",
    );
    await user.click(within(dialog).getByRole("button", { name: "Restore Backup" }));

    expect((await screen.findByRole("status")).textContent).toBe("Project restored successfully.");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(appStore.getState().projects.map((p) => p.name)).toEqual(["Then", "Other"]);
    expect(JSON.parse(kit.core.files.get(current.filePath)!).name).toBe("Then");
    advanceTime(3000);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("report a failed restore in an alert", async () => {
    const current = project({ filePath: "/home/u/F/A.tessaro" });
    const backup = backupPathFor(current.filePath, new Date(), "soundbites");
    kit.core.files.set(backup, "{ not json");
    appStore.getState().setProjects([current]);
    appStore.getState().setCurrentProject(current.id);
    const { user } = renderView(<SettingsView />);
    await user.click(await screen.findByRole("button", { name: "Restore" }));
    await user.click(screen.getByRole("button", { name: "Restore Backup" }));
    const alert = await screen.findByRole("alertdialog", { name: "Restore failed" });
    expect(alert.textContent).toMatch(/^Restore failedRestore failed: .*JSON/);
    expect(appStore.getState().projects).toEqual([current]);
  });

  it("hide the backups panel without a project, and say when there are none", async () => {
    renderView(<SettingsView />);
    await screen.findByText("Nothing yet. Opening or saving a file grants Tessaro access to it.");
    expect(screen.queryByRole("region", { name: "Project Backups" })).toBeNull();
    cleanup();
    const current = project({ filePath: "/home/u/F/A.tessaro" });
    appStore.getState().setProjects([current]);
    appStore.getState().setCurrentProject(current.id);
    renderView(<SettingsView />);
    expect(
      await screen.findByText(
        "No backups yet. Backups are created automatically after transcription, narrative generation, and soundbite generation.",
      ),
    ).toBeTruthy();
  });

  it("revoke a reachable path; a refused revoke keeps the dialog and the row", async () => {
    const entries = [
      { path: "/home/u/Films", kind: "folder" as const },
      { path: "/home/u/Films/a.mp4", kind: "file-read-only" as const },
      { path: "/home/u/Films/River.tessaro", kind: "file" as const },
    ];
    kit.core.handle("list_reachable_paths", () => entries);
    let refuse = true;
    kit.core.handle("revoke_reachable_path", () => {
      if (refuse) throw new Error("Failed to record what you opened: disk full");
      return null;
    });
    const { user } = renderView(<SettingsView />);
    const panel = card("What Tessaro Can Reach");
    await within(panel).findByText("/home/u/Films/a.mp4");
    expect(within(panel).getByText("File — read-only, can't be edited or deleted")).toBeTruthy();
    expect(within(panel).getByText("Folder — everything inside is reachable")).toBeTruthy();

    const row = within(panel).getByText("/home/u/Films/a.mp4").closest("li")!;
    await user.click(within(row).getByRole("button", { name: "Revoke" }));
    const dialog = screen.getByRole("dialog", { name: "Revoke Access" });
    expect(dialog.textContent).toContain(
      "Tessaro will no longer be able to reach /home/u/Films/a.mp4. Any project relying on it will stop working until you pick it again.",
    );
    await user.click(within(dialog).getByRole("button", { name: "Revoke" }));
    expect((await within(dialog).findByRole("alert")).textContent).toBe(
      "Failed to record what you opened: disk full",
    );
    expect(within(panel).getByText("/home/u/Films/a.mp4")).toBeTruthy();

    refuse = false;
    await user.click(within(dialog).getByRole("button", { name: "Revoke" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(within(panel).queryByText("/home/u/Films/a.mp4")).toBeNull();
    expect(within(panel).getAllByRole("listitem")).toHaveLength(2);
    expect(kit.core.callsOf("revoke_reachable_path").at(-1)!.args).toEqual({
      path: "/home/u/Films/a.mp4",
    });
  });

  it("close and Back return to the view settings came from", async () => {
    const { user } = renderView(<SettingsView />);
    await user.click(screen.getByRole("button", { name: "Close settings" }));
    expect(appStore.getState().currentView).toBe("narrative");
    act(() => appStore.setState({ currentView: "settings", previousView: null }));
    await user.click(screen.getByRole("button", { name: "Back" }));
    expect(appStore.getState().currentView).toBe("home");
  });

  it("name the key store of the system in the note", () => {
    expect(keyStoreName("MacIntel")).toBe("macOS Keychain");
    expect(keyStoreName("Linux x86_64")).toBe("system keyring");
    renderView(<SettingsView />);
    expect(
      screen.getByText(
        /^API keys are stored securely in your (system keyring|macOS Keychain)\. You need at least one AI key \(Anthropic, Google, or OpenAI\) to use AI features\.$/,
      ),
    ).toBeTruthy();
  });
});

describe("on this machine", () => {
  const refusal =
    "Model server address: Only addresses on this machine are accepted: http://127.0.0.1, " +
    "http://localhost or http://[::1], with any port and an optional path such as /v1.";

  it("saves the model server beside the stored speech server, and refuses what the core refuses", async () => {
    services = {
      modelUrl: "http://127.0.0.1:8080/v1",
      modelName: "qwen3",
      speechUrl: "http://[::1]:9000/",
      speechModel: "whisper-1",
    };
    kit.core.handle("save_local_services", (args) => {
      if (!args.modelUrl.startsWith("http://localhost")) throw new Error(refusal);
      return { ...args, modelName: args.modelName.trim() };
    });
    const { user } = renderView(<SettingsView />);
    const panel = card("On this machine");
    const address = within(panel).getByLabelText("Model server address");
    await waitFor(() => expect((address as HTMLInputElement).value).toBe(services.modelUrl));
    const save = within(panel).getByRole("button", { name: "Save" });
    expect(save).toHaveProperty("disabled", true);

    await user.clear(address);
    await user.type(address, "http://192.168.1.5:8080/v1");
    await user.click(save);
    expect((await within(panel).findByRole("alert")).textContent).toBe(refusal);
    expect(appStore.getState().localServices.modelUrl).toBe("http://127.0.0.1:8080/v1");

    await user.clear(address);
    await user.type(address, "http://localhost:11434/v1");
    await user.type(within(panel).getByLabelText("Model name"), " ");
    await user.click(save);
    expect((await within(panel).findByRole("status")).textContent).toBe("Saved");
    expect(kit.core.callsOf("save_local_services").at(-1)!.args).toEqual({
      modelUrl: "http://localhost:11434/v1",
      modelName: "qwen3 ",
      speechUrl: "http://[::1]:9000/",
      speechModel: "whisper-1",
    });
    expect(appStore.getState().localServices).toEqual({
      modelUrl: "http://localhost:11434/v1",
      modelName: "qwen3",
      speechUrl: "http://[::1]:9000/",
      speechModel: "whisper-1",
    });
  });

  it("tests the typed server and shows the answer's status or the core's message", async () => {
    const answers = ["200 OK", new Error("Could not reach the local model at http://127.0.0.1:9/")];
    kit.core.handle("test_local_model", () => {
      const next = answers.shift()!;
      if (next instanceof Error) throw next;
      return next;
    });
    const { user } = renderView(<SettingsView />);
    const panel = card("On this machine");
    const test = within(panel).getByRole("button", { name: "Test" });
    expect(test).toHaveProperty("disabled", true);
    await user.type(within(panel).getByLabelText("Model server address"), "http://127.0.0.1:9");
    await user.type(within(panel).getByLabelText("Model name"), "m");
    await user.click(test);
    expect((await within(panel).findByRole("status")).textContent).toBe(
      "The model answered: 200 OK",
    );
    await user.click(test);
    expect((await within(panel).findByRole("alert")).textContent).toBe(
      "Could not reach the local model at http://127.0.0.1:9/",
    );
    expect(kit.core.callsOf("test_local_model").map((c) => c.args)).toEqual([
      { modelUrl: "http://127.0.0.1:9", modelName: "m" },
      { modelUrl: "http://127.0.0.1:9", modelName: "m" },
    ]);
  });

  it("saves the speech server with the model server and tests it with its own button", async () => {
    services = { ...services, modelUrl: "http://127.0.0.1:8080/v1", modelName: "qwen3" };
    const speechRefusal =
      "Speech server address: Only addresses on this machine are accepted: http://127.0.0.1, " +
      "http://localhost or http://[::1], with any port and an optional path such as /v1.";
    kit.core.handle("save_local_services", (args) => {
      if (args.speechUrl.includes("10.0.0.")) throw new Error(speechRefusal);
      return { ...args };
    });
    const answers = ["200 OK", new Error("Local speech service error (404 Not Found): no model")];
    kit.core.handle("test_local_speech", () => {
      const next = answers.shift()!;
      if (next instanceof Error) throw next;
      return next;
    });
    const { user } = renderView(<SettingsView />);
    const panel = card("On this machine");
    const address = within(panel).getByLabelText("Speech server address");
    await waitFor(() =>
      expect((within(panel).getByLabelText("Model name") as HTMLInputElement).value).toBe("qwen3"),
    );
    const test = within(panel).getByRole("button", { name: "Test Speech Server" });
    expect(test).toHaveProperty("disabled", true);

    await user.type(address, "http://10.0.0.4:9000/v1");
    await user.type(within(panel).getByLabelText("Speech model name"), "whisper-1");
    await user.click(within(panel).getByRole("button", { name: "Save" }));
    expect((await within(panel).findByRole("alert")).textContent).toBe(speechRefusal);
    expect(appStore.getState().localServices.speechUrl).toBe("");

    await user.clear(address);
    await user.type(address, "http://127.0.0.1:9000/v1");
    await user.click(test);
    expect((await within(panel).findByRole("status")).textContent).toBe(
      "The speech server answered: 200 OK",
    );
    await user.click(test);
    expect((await within(panel).findByRole("alert")).textContent).toBe(
      "Local speech service error (404 Not Found): no model",
    );
    expect(kit.core.callsOf("test_local_speech").map((c) => c.args)).toEqual([
      { speechUrl: "http://127.0.0.1:9000/v1", speechModel: "whisper-1" },
      { speechUrl: "http://127.0.0.1:9000/v1", speechModel: "whisper-1" },
    ]);
    expect(kit.core.callsOf("test_local_model")).toEqual([]);

    await user.click(within(panel).getByRole("button", { name: "Save" }));
    expect((await within(panel).findByRole("status")).textContent).toBe("Saved");
    expect(appStore.getState().localServices).toEqual({
      modelUrl: "http://127.0.0.1:8080/v1",
      modelName: "qwen3",
      speechUrl: "http://127.0.0.1:9000/v1",
      speechModel: "whisper-1",
    });
  });

  it("keeps the open project on this machine, and only while it is open", async () => {
    const current = project({ name: "Source A", filePath: "/home/u/F/A.tessaro" });
    appStore.getState().setProjects([current]);
    appStore.getState().setCurrentProject(current.id);
    const { user } = renderView(<SettingsView />);
    const box = screen.getByRole("checkbox", { name: "Keep this project on this machine" });
    expect(box).toHaveProperty("checked", false);
    await user.click(box);
    expect(appStore.getState().currentProject()?.settings.localOnly).toBe(true);
    expect(appStore.getState().isDirty).toBe(true);
    await user.click(box);
    expect(appStore.getState().currentProject()?.settings.localOnly).toBe(false);
    cleanup();
    appStore.getState().setCurrentProject(null);
    renderView(<SettingsView />);
    expect(
      screen.queryByRole("checkbox", { name: "Keep this project on this machine" }),
    ).toBeNull();
  });
});

describe("about panel", () => {
  const newer = { version: "1.3.0", sha256: "a".repeat(64), url: "https://u.example/t.dmg" };

  it.each([
    ["The update server answered with HTTP 404 Not Found.", "HTTP 404 Not Found. You're"],
    ["Couldn't reach the update server: timeout", "server: timeout. You're"],
  ])("ends the note's failure %j with one full stop", async (failure, shown) => {
    appStore.getState().setUpdateCheckFailure(failure);
    renderView(<SettingsView />);
    const about = card("About");
    await within(about).findByText("Tessaro v1.2.0");
    expect(about.textContent).toContain(shown);
  });

  it("shows the version, the up-to-date answer for 4 s and a failure for 6 s", async () => {
    kit.core.answerInTurn(
      "fetch_update_manifest",
      () => null,
      failWith("Couldn't reach the update server: timeout"),
    );
    appStore
      .getState()
      .setUpdateCheckFailure("The update server answered with HTTP 502 Bad Gateway");
    const { user, advanceTime } = renderView(<SettingsView />, { fakeTimers: true });
    const about = card("About");
    expect(await within(about).findByText("Tessaro v1.2.0")).toBeTruthy();
    expect(about.textContent).toContain(
      "The last automatic update check didn't get through: The update server answered with HTTP 502 Bad Gateway. You're still on v1.2.0. Press Check for Updates to try again. If it keeps failing, Tessaro won't tell you about new versions.",
    );

    await user.click(within(about).getByRole("button", { name: "Check for Updates" }));
    expect(await within(about).findByText("You're up to date")).toBeTruthy();
    expect(about.textContent).not.toContain("didn't get through");
    advanceTime(4000);
    expect(within(about).queryByText("You're up to date")).toBeNull();

    await user.click(within(about).getByRole("button", { name: "Check for Updates" }));
    expect((await within(about).findByRole("alert")).textContent).toBe(
      "Couldn't reach the update server: timeout",
    );
    advanceTime(6000);
    expect(within(about).queryByRole("alert")).toBeNull();
  });

  it("offers a newer version and opens the update dialog", async () => {
    const openDialog = vi.fn();
    kit.core.handle("fetch_update_manifest", () => newer);
    const { user } = renderView(
      <OpenUpdateDialogContext.Provider value={openDialog}>
        <SettingsView />
      </OpenUpdateDialogContext.Provider>,
    );
    await user.click(screen.getByRole("button", { name: "Check for Updates" }));
    await waitFor(() => expect(openDialog).toHaveBeenCalledTimes(1));
    expect(appStore.getState().availableUpdate).toEqual(newer);
    await user.click(screen.getByRole("button", { name: "Install v1.3.0" }));
    expect(openDialog).toHaveBeenCalledTimes(2);
  });

  it("reads Tessaro alone while the version is unknown", async () => {
    delete own.__TESSARO_VERSION__;
    renderView(<SettingsView />);
    expect(card("About").querySelector(".about-version")!.textContent).toBe("Tessaro ");
  });
});

describe("Settings → About: the log", () => {
  it("points a failure no rule explains at the log folder", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    kit.core
      .handle("test_api_key", failWith("OpenAI error (500 Internal Server Error): boom"))
      .handle("open_log_folder", () => null);
    const { user } = renderView(<SettingsView />);
    await user.type(field("OpenAI API Key"), "sk-x");
    await user.click(within(card("OpenAI API Key")).getByRole("button", { name: "Test" }));
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toBe(
      "API key validation failed. See app logs for details. Open the log folder",
    );
    await user.click(within(alert).getByRole("button", { name: "Open the log folder" }));
    expect(kit.core.callsOf("open_log_folder")).toHaveLength(1);
  });

  it("opens the log folder, and copies version, platform and the log's lines", async () => {
    kit.core
      .handle("open_log_folder", () => null)
      .handle("read_diagnostics", () => ({
        version: "1.2.0",
        platform: "Linux 6.1.0 x86_64",
        logFolder: "/home/ana/.local/state/com.tessaro.editor/logs",
        lines: [
          "2027-01-02T10:00:00Z [app] Tessaro 1.2.0 started",
          "2027-01-02T10:00:05Z [ffmpeg] exit 1",
        ],
      }));
    const { user } = renderView(<SettingsView />);
    const about = screen.getByRole("region", { name: "About" });
    await user.click(within(about).getByRole("button", { name: "Open log folder" }));
    expect(kit.core.callsOf("open_log_folder")).toHaveLength(1);
    await user.click(within(about).getByRole("button", { name: "Copy diagnostics" }));
    await within(about).findByText("Diagnostics copied");
    // The test's user stands in for the system clipboard.
    expect(await navigator.clipboard.readText()).toBe(
      [
        "Tessaro 1.2.0",
        "Platform: Linux 6.1.0 x86_64",
        "Log folder: /home/ana/.local/state/com.tessaro.editor/logs",
        "",
        "2027-01-02T10:00:00Z [app] Tessaro 1.2.0 started",
        "2027-01-02T10:00:05Z [ffmpeg] exit 1",
      ].join("\n"),
    );
  });

  it("says why the folder did not open", async () => {
    kit.core.handle("open_log_folder", failWith("Cannot open the log folder: no file manager"));
    const { user } = renderView(<SettingsView />);
    const about = screen.getByRole("region", { name: "About" });
    await user.click(within(about).getByRole("button", { name: "Open log folder" }));
    expect((await within(about).findByRole("alert")).textContent).toBe(
      "Cannot open the log folder: no file manager",
    );
  });
});
