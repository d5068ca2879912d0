// @vitest-environment jsdom
import { screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { smallProjectTranscripts } from "../../ai/testdata/smallProject";
import { WAIT_TEXT } from "../../model/errorNextStep";
import type { ApiKeyStatus, Project } from "../../model/types";
import { appStore } from "../../store";
import { failWith } from "../../testing/fakeCore";
import { roughCutAnswer } from "../../testing/fakeModel";
import { renderView, setupViewTests } from "../../testing/renderView";
import { project, transcript } from "../../testing/sampleProject";
import { CreateNarrativeView } from "./CreateNarrativeView";

const kit = setupViewTests({ state: () => ({ currentView: "create-narrative" }) });

const keys = (set: Partial<ApiKeyStatus>): ApiKeyStatus => ({
  anthropic: false,
  assemblyai: false,
  google: false,
  openai: false,
  ...set,
});

function open(overrides: Partial<Project> = {}, keyStatus = keys({ anthropic: true })): Project {
  const p = project({ transcripts: smallProjectTranscripts, ...overrides });
  appStore.setState({ projects: [p], currentProjectId: p.id, apiKeyStatus: keyStatus });
  return p;
}

const chip = (name: string) => screen.getByRole("button", { name });
const pressed = (group: string) =>
  within(screen.getByRole("group", { name: group }))
    .queryAllByRole("button", { pressed: true })
    .map((b) => b.textContent);
const minutes = () =>
  screen.getByRole<HTMLInputElement>("spinbutton", { name: "Custom target duration in minutes" });
const stored = () => appStore.getState().currentProject();

let release: (() => void) | undefined;

beforeEach(() => {
  release = undefined;
});

describe("target length", () => {
  it("highlights the empty custom field for a stored 7 minutes, and follows typed minutes", async () => {
    open({
      lastNarrativeConfig: {
        targetLengthSeconds: 420,
        modelChoice: "sonnet",
        enableNarration: false,
      },
    });
    kit.core.handle("ai_generate", ({ userMessage }) => roughCutAnswer(userMessage, 5));
    const { user } = renderView(<CreateNarrativeView />);
    expect(pressed("Target Length")).toEqual([]);
    expect(minutes().value).toBe("");
    expect(minutes().className).toContain("highlighted");

    await user.type(minutes(), "0");
    expect(pressed("Target Length")).toEqual([]);
    await user.clear(minutes());
    await user.type(minutes(), "5");
    expect(pressed("Target Length")).toEqual(["5 min"]);
    expect(minutes().className).not.toContain("highlighted");
    expect(minutes().value).toBe("5");

    await user.click(chip("10 min"));
    expect(minutes().value).toBe("");
    await user.clear(minutes());
    await user.type(minutes(), "7");
    expect(pressed("Target Length")).toEqual([]);
    await user.click(chip("Generate Narrative"));
    await waitFor(() => expect(appStore.getState().currentView).toBe("narrative"));
    expect(stored()?.lastNarrativeConfig?.targetLengthSeconds).toBe(420);
  });
});

describe("the form", () => {
  it("shows the model list of the stored keys and the cost of the chosen model", async () => {
    const long = transcript({ id: "t-long", rawText: "x".repeat(100000) });
    open({ transcripts: [long] }, keys({ anthropic: true, openai: true }));
    const { user } = renderView(<CreateNarrativeView />);
    const select = screen.getByRole("combobox", { name: "AI Model" });
    expect(
      within(select)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(["Claude Sonnet 4.6 — Balanced", "GPT-5.4 — OpenAI, 1M context"]);
    expect(screen.getByText(/^Estimated cost:/).textContent).toBe(
      "Estimated cost: ~$2.00 (~26K input tokens)",
    );
    await user.selectOptions(select, "gpt");
    expect(screen.getByText(/^Estimated cost:/).textContent).toBe(
      "Estimated cost: ~$1.34 (~26K input tokens)",
    );
  });

  it("toggles tone and structure chips and shows the chosen structure's description", async () => {
    open({ context: { ...project().context, tone: "Intimate" } });
    const { user } = renderView(<CreateNarrativeView />);
    const tone = screen.getByRole("textbox", { name: "Custom tone" });
    expect(pressed("Tone")).toEqual(["Intimate"]);
    await user.click(chip("Intimate"));
    expect(pressed("Tone")).toEqual([]);
    expect(tone).toHaveProperty("value", "");
    await user.type(tone, "Dramatic");
    expect(pressed("Tone")).toEqual(["Dramatic"]);

    expect(pressed("Story Structure")).toEqual(["Auto"]);
    expect(
      within(screen.getByRole("group", { name: "Story Structure" }))
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["Auto", "Three-Act", "Hero's Journey", "Parallel", "Chronological", "Thematic"]);
    await user.click(chip("Parallel"));
    expect(pressed("Story Structure")).toEqual(["Parallel"]);
    screen.getByText("Interweave multiple perspectives that converge on a shared theme.");
    await user.click(
      within(screen.getByRole("group", { name: "Story Structure" })).getByRole("button", {
        name: "Auto",
      }),
    );
    expect(screen.queryByText(/Interweave/)).toBeNull();
  });

  it("without a language-model key disables Generate and points to Settings", async () => {
    open({}, keys({ assemblyai: true }));
    const { user } = renderView(<CreateNarrativeView />);
    expect(chip("Generate Narrative")).toHaveProperty("disabled", true);
    screen.getByText(/^At least one AI API key required \(Anthropic, Google, or OpenAI\)\./);
    await user.click(chip("Go to Settings"));
    expect(appStore.getState().currentView).toBe("settings");
  });
});

describe("Generate Narrative", () => {
  it("stores the brief, shows the generating panel and then the narrative view", async () => {
    open({ narratives: [] });
    kit.core.handle(
      "ai_generate",
      ({ userMessage }) =>
        new Promise<string>((resolve) => {
          release = () => resolve(roughCutAnswer(userMessage, 5));
        }),
    );
    const { user } = renderView(<CreateNarrativeView />);
    await user.type(screen.getByRole("textbox", { name: "Target Audience" }), "Festival");
    await user.click(screen.getByRole("checkbox", { name: "Suggested Narration" }));
    await user.click(chip("Three-Act"));
    await user.click(chip("Generate Narrative"));

    const panel = await screen.findByRole("region", { name: "Generating Narrative" });
    expect(within(panel).getByRole("status").textContent).toBe("Selecting and arranging clips...");
    expect(screen.queryByRole("button", { name: "Generate Narrative" })).toBeNull();
    expect(stored()?.context.targetAudience).toBe("Festival");
    expect(stored()?.lastNarrativeConfig).toEqual({
      targetLengthSeconds: 0,
      modelChoice: "sonnet",
      enableNarration: true,
      storyArcId: "three-act",
    });
    const [call] = kit.core.callsOf("ai_generate");
    expect(call?.args.system).toContain("Structure the narrative using a classic Three-Act");

    release?.();
    await waitFor(() => expect(appStore.getState().currentView).toBe("narrative"));
    expect(stored()?.narratives).toHaveLength(1);
    expect(stored()?.currentNarrativeIndex).toBe(0);
    expect(appStore.getState().isGenerating).toBe(false);
  });

  it("shows the failure in the alert box and keeps every option for another try", async () => {
    open({ narratives: [] });
    kit.core.handle("ai_generate", () => "Sorry, no JSON today.");
    const { user } = renderView(<CreateNarrativeView />);
    await user.type(screen.getByRole("textbox", { name: "Description" }), "A flood");
    await user.click(chip("30 min"));
    await user.click(chip("Generate Narrative"));

    const alert = await screen.findByRole("alert");
    expect(within(alert).getByText("Generation Failed")).toBeTruthy();
    expect(alert.textContent).toMatch(/Failed to parse narrative response\./);
    expect(screen.getByRole("textbox", { name: "Description" })).toHaveProperty(
      "value",
      "A riverA flood",
    );
    expect(pressed("Target Length")).toEqual(["30 min"]);
    expect(stored()?.narratives).toEqual([]);
    expect(stored()?.context.description).toBe("A riverA flood");
    expect(appStore.getState().currentView).toBe("create-narrative");
  });

  it.each([
    ["Anthropic error (401 Unauthorized): invalid x-api-key", "Check the key in Settings"],
    ["Anthropic error (429 Too Many Requests): slow down", WAIT_TEXT],
    ["Anthropic error (529 Overloaded): busy", null],
  ])("keeps the service's message %j and adds its next step", async (message, step) => {
    open({ narratives: [] });
    kit.core.handle("ai_generate", failWith(message));
    const { user } = renderView(<CreateNarrativeView />);
    await user.click(chip("Generate Narrative"));
    const alert = await screen.findByRole("alert");
    expect(within(alert).getByText(message)).toBeTruthy();
    const next = alert.querySelector(".error-next-step");
    expect(next?.textContent ?? null).toBe(step);
    if (step === "Check the key in Settings") {
      await user.click(within(alert).getByRole("button", { name: step }));
      expect(appStore.getState().currentView).toBe("settings");
    }
  });
});

describe("speakers", () => {
  const interview = (id: string, file: string, question: string, answer: string) =>
    transcript({
      id,
      sourceFileName: file,
      speakers: [
        { id: `${id}-a`, label: "A", name: "A", role: "subject" },
        { id: `${id}-b`, label: "B", name: "B", role: "subject" },
      ],
      segments: [
        {
          id: `${id}-1`,
          speakerId: `${id}-a`,
          text: question,
          startTime: 0,
          endTime: 3,
          words: [],
        },
        { id: `${id}-2`, speakerId: `${id}-b`, text: answer, startTime: 3, endTime: 9, words: [] },
      ],
    });
  const speakersOf = (id: string) =>
    stored()
      ?.transcripts.find((t) => t.id === id)
      ?.speakers.map((s) => `${s.name}/${s.role}${s.excluded === true ? "/out" : ""}`);
  const nameField = (label: string, file: string) =>
    screen.getByRole<HTMLInputElement>("textbox", { name: `Name of speaker ${label} in ${file}` });

  it("names the interviewer in every interview, refuses an empty name and sends no line of hers", async () => {
    open({
      transcripts: [
        interview(
          "t1",
          "one.mov",
          "Thank you for sitting down with us.",
          "The bakery opened in 1990.",
        ),
        interview("t2", "two.mov", "Where did it start?", "In the old mill."),
      ],
    });
    kit.core.handle("ai_generate", ({ userMessage }) => roughCutAnswer(userMessage, 5));
    const { user } = renderView(<CreateNarrativeView />);
    const rosa = nameField("A", "one.mov");
    await user.clear(rosa);
    await user.type(rosa, "Rosa Lind{Enter}");
    const roleOfA = screen.getByRole("radiogroup", { name: "Role of speaker A in one.mov" });
    await user.click(within(roleOfA).getByRole("radio", { name: "Interviewer" }));
    expect(within(roleOfA).getByRole("radio", { checked: true }).textContent).toBe("Interviewer");
    const rowOfA = rosa.closest("li") as HTMLElement;
    await user.click(within(rowOfA).getByRole("button", { name: "Apply to all interviews" }));
    expect(speakersOf("t1")).toEqual(["Rosa Lind/interviewer", "B/subject"]);
    expect(speakersOf("t2")).toEqual(["Rosa Lind/interviewer", "B/subject"]);
    expect(nameField("A", "two.mov").value).toBe("Rosa Lind");

    const maria = nameField("B", "two.mov");
    await user.clear(maria);
    await user.tab();
    expect(screen.getByRole("alert").textContent).toBe(
      "A speaker needs a name. The previous name was kept.",
    );
    expect(maria.value).toBe("B");
    await user.click(screen.getByRole("checkbox", { name: "Leave out speaker B in two.mov" }));
    expect(speakersOf("t2")).toEqual(["Rosa Lind/interviewer", "B/subject/out"]);

    await user.click(chip("Generate Narrative"));
    await waitFor(() => expect(appStore.getState().currentView).toBe("narrative"));
    const [call] = kit.core.callsOf("ai_generate");
    expect(call?.args.system).toContain(
      "- Never include dialogue from these interviewer/excluded speakers: Rosa Lind, B. They must NOT appear in the narrative.",
    );
    expect(call?.args.userMessage).not.toContain("Thank you for sitting down");
    expect(call?.args.userMessage).not.toContain("old mill");
    expect(call?.args.userMessage).toContain("B: The bakery opened in 1990.");
  });

  it("moves the role with the arrow keys and merges two speakers of one interview", async () => {
    open({ transcripts: [interview("t1", "one.mov", "Question?", "Answer.")] });
    const { user } = renderView(<CreateNarrativeView />);
    const roleOfB = screen.getByRole("radiogroup", { name: "Role of speaker B in one.mov" });
    within(roleOfB).getByRole("radio", { checked: true }).focus();
    await user.keyboard("{ArrowRight}");
    expect(speakersOf("t1")).toEqual(["A/subject", "B/interviewer"]);
    await user.keyboard("{ArrowLeft}");
    expect(speakersOf("t1")).toEqual(["A/subject", "B/subject"]);
    const rowOfA = nameField("A", "one.mov").closest("li") as HTMLElement;
    expect(within(rowOfA).getByRole("button", { name: "Merge" })).toHaveProperty("disabled", true);
    await user.selectOptions(screen.getByRole("combobox", { name: "Merge A (A) into" }), "B (B)");
    await user.click(screen.getByRole("button", { name: "Merge A (A) into B (B)" }));
    expect(speakersOf("t1")).toEqual(["B/subject"]);
    expect(stored()?.transcripts[0]?.segments.map((s) => s.speakerId)).toEqual(["t1-b", "t1-b"]);
  });
});
