// A deterministic stand-in for the three language-model providers, served by the fake services.
// It reads each request as the provider would receive it (model, output limit, system and user
// text), takes the real transcript lines of the user text ("[12.0s - 15.4s] Name: text" under
// "=== TRANSCRIPT: file ===" and "Transcript ID: id") and answers with material made of them, in
// the provider's own answer format.
import { HOSTS } from "./services.mjs";

const GOOGLE_MODELS = ["gemini-3.1-pro-preview", "gemini-3-flash-preview"];

const LINE = /^\[(\d+(?:\.\d+)?)s - (\d+(?:\.\d+)?)s\] ([^:]+): (.*)$/;

/**
 * @typedef {{transcriptId: string, sourceFileName: string, speakerName: string, text: string,
 *   startTime: number, endTime: number}} RequestLine
 * @typedef {{provider: "anthropic" | "openai" | "google", model: string, maxTokens: number,
 *   system: string, user: string}} ModelRequest
 * @typedef {"auto" | {totalSeconds: number, fenced?: boolean, transform?: (answer: any) => any}
 *   | {text: string} | {status: number, error: string}} ModelStep
 */

/** @param {string} user @returns {RequestLine[]} */
export function requestLines(user) {
  const lines = [];
  let sourceFileName = "";
  let transcriptId = "";
  for (const line of user.split("\n")) {
    const file = /^=== TRANSCRIPT: (.*) ===$/.exec(line);
    if (file) sourceFileName = file[1];
    const id = /^Transcript ID: (.*)$/.exec(line);
    if (id) transcriptId = id[1];
    const timed = LINE.exec(line);
    if (timed) {
      lines.push({
        transcriptId,
        sourceFileName,
        speakerName: timed[3],
        text: timed[4],
        startTime: Number(timed[1]),
        endTime: Number(timed[2]),
      });
    }
  }
  return lines;
}

const SECTION_TITLES = ["The Warning", "The Night", "Starting Over", "What Remains"];

/** @param {RequestLine} line */
function clipOf(line) {
  return {
    transcriptId: line.transcriptId,
    sourceFileName: line.sourceFileName,
    speakerName: line.speakerName,
    quoteText: line.text,
    startTime: line.startTime,
    endTime: line.endTime,
  };
}

/** @param {RequestLine} line @param {string} suggestedPlacement */
function reserveClipOf(line, suggestedPlacement) {
  return {
    ...clipOf(line),
    durationSeconds: Math.round((line.endTime - line.startTime) * 10) / 10,
    whyCut: "duration trim",
    suggestedPlacement,
  };
}

/** The first words of a quote, as a model names a moment of the cut. */
function firstWords(text) {
  return text.split(/\s+/).slice(0, 4).join(" ");
}

/**
 * A rough cut of whole request lines taken in order until `totalSeconds` is reached, in up to
 * four sections; the lines that follow become reserve material placed by real section titles
 * and real quotes of the cut.
 * @param {string} user @param {number} totalSeconds
 */
export function roughCutObject(user, totalSeconds) {
  const lines = requestLines(user);
  const cut = [];
  let total = 0;
  while (cut.length < lines.length && total < totalSeconds) {
    const line = lines[cut.length];
    cut.push(line);
    total += line.endTime - line.startTime;
  }
  const sectionCount = Math.min(SECTION_TITLES.length, Math.max(1, Math.ceil(cut.length / 2)));
  const perSection = Math.ceil(cut.length / sectionCount);
  const sections = [];
  for (let index = 0; index < sectionCount; index++) {
    const own = cut.slice(index * perSection, (index + 1) * perSection);
    if (own.length === 0) continue;
    sections.push({
      title: SECTION_TITLES[index],
      description: `Part ${index + 1} of the story.`,
      editorialRationale: `These lines carry part ${index + 1}.`,
      clips: own.map((line) => ({ ...clipOf(line), rationale: "It lands." })),
      durationSeconds: own.reduce((sum, line) => sum + line.endTime - line.startTime, 0),
    });
  }
  const rest = lines.slice(cut.length);
  const reserveSections = [];
  const reserveClips = [];
  if (sections.length > 0 && rest.length > 0) {
    const anchor = sections[0];
    reserveSections.push({
      title: "The Neighbours",
      description: "How the neighbours helped.",
      whyCut: "Strong, but it slows the middle.",
      suggestedPlacement: `After: ${anchor.title} — it widens the story before the night itself.`,
      clips: rest.slice(0, 2).map((line) => reserveClipOf(line, `within ${anchor.title}`)),
    });
    const lastOfAnchor = anchor.clips[anchor.clips.length - 1];
    for (const line of rest.slice(2, 6)) {
      reserveClips.push(reserveClipOf(line, `after "${firstWords(lastOfAnchor.quoteText)}"`));
    }
  }
  return {
    editorialSummary: `A cut of ${cut.length} lines in ${sections.length} sections.`,
    sections,
    themes: [{ name: "Home", clipIds: [] }],
    highlightedClipIndices: [0],
    totalDurationSeconds: Math.round(total * 10) / 10,
    ...(reserveSections.length > 0 ? { reserveSections } : {}),
    ...(reserveClips.length > 0 ? { reserveClips } : {}),
  };
}

const NAME_AND_ID = /^(.*) \(([^()]*)\)$/;

/** Soundbites of runs of up to two consecutive lines of one speaker, every other one picked. */
export function soundbiteAnswer(user) {
  const runs = [];
  for (const line of requestLines(user)) {
    const last = runs[runs.length - 1];
    if (last && last.speaker === line.speakerName && last.lines.length < 2) {
      last.lines.push(line);
    } else {
      runs.push({ speaker: line.speakerName, lines: [line] });
    }
  }
  const soundbites = runs.map((run, index) => {
    const [, speakerName, speakerId] = NAME_AND_ID.exec(run.speaker) ?? ["", run.speaker, ""];
    const first = run.lines[0];
    const last = run.lines[run.lines.length - 1];
    return {
      text: run.lines.map((line) => line.text).join(" "),
      speakerName,
      speakerId,
      startTime: first.startTime,
      endTime: last.endTime,
      selected: index % 2 === 0,
      rationale: `Pick ${index + 1}`,
    };
  });
  return JSON.stringify({ soundbites }, null, 2);
}

const THEME_LINE = /^\[[^\]]*\] \((.*) (\d+(?:\.\d+)?)-(\d+(?:\.\d+)?)s\): /;

/** Two themes over the segment lines of a theme request, taken alternately. */
export function themeAnswer(user) {
  const themes = [
    { name: "Home", segments: [] },
    { name: "Loss", segments: [] },
  ];
  let index = 0;
  for (const line of user.split("\n")) {
    const match = THEME_LINE.exec(line);
    if (!match) continue;
    themes[index++ % 2].segments.push({
      sourceFileName: match[1],
      startTime: Number(match[2]),
      endTime: Number(match[3]),
    });
  }
  return JSON.stringify({ themes });
}

export const fakeOutline = {
  centralStory: "A family rebuilds after a flood.",
  storyBeats: [{ order: 1, title: "The night", keyMoments: ["The water rising"] }],
  idealOpening: "The water rising",
  idealClosing: "Leaving the farm",
  essentialMoments: ["The warning"],
};

/** @param {string} system @param {string} user */
function autoAnswer(system, user) {
  if (system.includes("develop a story outline")) return JSON.stringify(fakeOutline);
  if (system.includes("identify discrete, self-contained soundbites")) return soundbiteAnswer(user);
  if (user.includes("identify thematic categories")) return themeAnswer(user);
  throw new Error("the fake model does not know this request");
}

/** @param {ModelRequest} request @param {ModelStep} step @returns {string} */
function answerText(request, step) {
  if (step === "auto") return autoAnswer(request.system, request.user);
  if ("text" in step) return step.text;
  if (!("totalSeconds" in step)) throw new Error("the fake model has no answer text for this step");
  let answer = roughCutObject(request.user, step.totalSeconds);
  if (step.transform) answer = step.transform(answer);
  const json = JSON.stringify(answer, null, 2);
  return step.fenced ? `Here is the cut.\n\n\`\`\`json\n${json}\n\`\`\`\n\nI hope it helps.` : json;
}

/** The provider's answer carrying `text`. */
function providerAnswer(provider, text) {
  if (provider === "anthropic") return { content: [{ type: "text", text }] };
  if (provider === "openai")
    return { choices: [{ message: { role: "assistant", content: text } }] };
  return { candidates: [{ content: { parts: [{ text }] }, finishReason: "STOP" }] };
}

/** The request as the provider received it. @returns {ModelRequest} */
function readRequest(provider, request) {
  const body = request.json();
  if (provider === "anthropic") {
    return {
      provider,
      model: body.model,
      maxTokens: body.max_tokens,
      system: body.system,
      user: body.messages[0].content,
    };
  }
  if (provider === "openai") {
    return {
      provider,
      model: body.model,
      maxTokens: body.max_completion_tokens,
      system: body.messages[0].content,
      user: body.messages[1].content,
    };
  }
  const model = /\/models\/([^:]+):generateContent$/.exec(request.path)?.[1] ?? "";
  return {
    provider,
    model,
    maxTokens: body.generationConfig.maxOutputTokens,
    system: body.systemInstruction.parts.map((part) => part.text).join(""),
    user: body.contents[0].parts.map((part) => part.text).join(""),
  };
}

/**
 * Routes the three providers' endpoints of `services` to one fake model. Answers are queued with
 * `answer(...)`, one per request in order; the last one repeats. Every request is recorded.
 * @param {{route: (method: string, host: string, path: string, handler: any) => void}} services
 */
export function fakeModel(services) {
  /** @type {ModelStep[]} */
  let steps = [];
  let next = 0;
  /** @type {ModelRequest[]} */
  const requests = [];
  const handle = (provider) => (request) => {
    const received = readRequest(provider, request);
    requests.push(received);
    const step = steps[Math.min(next++, steps.length - 1)];
    if (step === undefined) return { status: 500, body: { error: "no answer queued" } };
    if (typeof step === "object" && "status" in step) {
      return { status: step.status, body: { error: { message: step.error } } };
    }
    return { status: 200, body: providerAnswer(provider, answerText(received, step)) };
  };
  services.route("POST", HOSTS.anthropic, "/v1/messages", handle("anthropic"));
  services.route("POST", HOSTS.openai, "/v1/chat/completions", handle("openai"));
  for (const model of GOOGLE_MODELS) {
    services.route(
      "POST",
      HOSTS.google,
      `/v1beta/models/${model}:generateContent`,
      handle("google"),
    );
  }
  return {
    requests,
    /** Replaces the queued answers; counting starts again at the next request. */
    answer(/** @type {ModelStep[]} */ ...queued) {
      steps = queued;
      next = 0;
    },
  };
}
