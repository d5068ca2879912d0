// The answers of the deterministic stand-in for the language model, shared by the Vitest fake
// and the end-to-end fake providers. They are built from the real transcript lines of the request
// ("[12.0s - 15.4s] Name: text" under "=== TRANSCRIPT: file ===" and "Transcript ID: id"), so a
// test sees material of its own project and a fault in the prompt shows in the answer.

const LINE = /^\[(\d+(?:\.\d+)?)s - (\d+(?:\.\d+)?)s\] ([^:]+): (.*)$/;

/** @param {string} user @returns {import("./modelAnswers.mjs").RequestLine[]} */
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

/** @param {import("./modelAnswers.mjs").RequestLine} line */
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

/** @param {import("./modelAnswers.mjs").RequestLine} line @param {string} suggestedPlacement */
function reserveClipOf(line, suggestedPlacement) {
  return {
    ...clipOf(line),
    durationSeconds: Math.round((line.endTime - line.startTime) * 10) / 10,
    whyCut: "duration trim",
    suggestedPlacement,
  };
}

/** The first words of a quote, as a model names a moment of the cut. @param {string} text */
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

/**
 * A rough-cut answer as text: bare JSON, or JSON between sentences of prose, either as it is
 * ("prose") or in a Markdown code fence ("fenced"), the ways models are seen to answer.
 * @param {string} user @param {number} totalSeconds
 * @param {{form?: "json" | "prose" | "fenced", transform?: (answer: any) => any}} [options]
 */
export function roughCutAnswer(user, totalSeconds, options = {}) {
  const { form = "json", transform } = options;
  let answer = roughCutObject(user, totalSeconds);
  if (transform) answer = transform(answer);
  const json = JSON.stringify(answer, null, 2);
  if (form === "prose") return `Here is the cut.\n\n${json}\n\nI hope it helps.`;
  if (form === "fenced")
    return `Here is the cut.\n\n\`\`\`json\n${json}\n\`\`\`\n\nI hope it helps.`;
  return json;
}

/** The speaker name and id of a soundbite request line: "Ana (spk-ana)". */
const NAME_AND_ID = /^(.*) \(([^()]*)\)$/;

/**
 * A soundbite answer of real request lines: runs of up to two consecutive lines of one speaker,
 * every other run selected with a rationale (and the others given one that must be dropped).
 * @param {string} user
 */
export function soundbiteAnswer(user) {
  /** @type {{speaker: string, lines: import("./modelAnswers.mjs").RequestLine[]}[]} */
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

/** Two themes over the segment lines of a theme request, taken alternately. @param {string} user */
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

/**
 * The answer a request asks for (outline, soundbites or themes), told apart by its texts.
 * @param {string} system @param {string} user
 */
export function autoAnswer(system, user) {
  if (system.includes("develop a story outline")) return JSON.stringify(fakeOutline);
  if (system.includes("identify discrete, self-contained soundbites")) return soundbiteAnswer(user);
  if (user.includes("identify thematic categories")) return themeAnswer(user);
  throw new Error("The fake model does not know this request");
}

/**
 * The answer text of one scripted step: the answer the request asks for ("auto"), a given text,
 * or a rough cut adding up to a total, fenced when the step asks for it and otherwise in
 * `unfenced` form.
 * @param {{system: string, user: string}} request
 * @param {import("./modelAnswers.mjs").AnswerStep} step
 * @param {"json" | "prose"} [unfenced]
 */
export function stepAnswer(request, step, unfenced = "json") {
  if (step === "auto") return autoAnswer(request.system, request.user);
  if ("text" in step) return step.text;
  const form = step.fenced ? "fenced" : unfenced;
  return roughCutAnswer(request.user, step.totalSeconds, { form, transform: step.transform });
}
