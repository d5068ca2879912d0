// Cost of the transcript readers and of the transcripts view's first render, each against
// JSON.parse of the same input in the same run, for interviews of 1, 3 and 10 hours (and the
// view for projects of those sizes and 30 hours); --hours gives both one list of sizes.
//
//   cd ui && npx tsx ../bench/ui/transcripts-bench.ts [--runs 5] [--hours 1,3,10]
//
// - convertServiceTranscript(answer) vs JSON.parse(answer's JSON text): the answer is what the
//   core hands the page, already parsed; JSON.parse is the page's least cost of receiving it.
// - parseSrtTranscript(file text) vs JSON.parse of the transcript it yields as JSON text (the
//   same interview, words included, in the form the platform reads fastest), and vs JSON.parse
//   of the bare cues (number, times, text) as JSON.
// - the first render of TranscriptsView (React into jsdom) vs JSON.parse of the project file.

import { createRequire, register } from "node:module";
import { generateProject } from "./generate";
import { argument, medianTime } from "./measure";
import { serviceAnswer, srtText } from "./speechInput";

// The view imports its style sheet, which only the bundler understands.
register(
  "data:text/javascript," +
    encodeURIComponent(
      `export async function load(url, context, next) {
         if (url.endsWith(".css")) return { format: "module", source: "", shortCircuit: true };
         return next(url, context);
       }`,
    ),
);

const ms = (x: number) => `${x.toFixed(1)} ms`.padStart(11);
const ratio = (x: number, base: number) =>
  `${(x / base).toFixed(2)}x`.padStart(7);
const mb = (text: string) =>
  `${(text.length / 1048576).toFixed(1)} MB`.padStart(8);

async function main() {
  const runs = Number(argument("runs", "5"));
  const sizes = (fallback: string) =>
    argument("hours", fallback).split(",").map(Number);
  const { convertServiceTranscript } =
    await import("../../ui/transcription/serviceTranscript");
  const { parseSrtTranscript } = await import("../../ui/transcription/srt");

  console.log("[bench] readers: median of", runs, "runs each");
  for (const hours of sizes("1,3,10")) {
    const { transcripts } = generateProject(hours);
    const answerText = JSON.stringify(serviceAnswer(transcripts));
    const answer = JSON.parse(answerText) as unknown;
    const parseAnswer = medianTime(runs, () => JSON.parse(answerText));
    const convert = medianTime(runs, () =>
      convertServiceTranscript(answer, "a.mov", "/m/a.mov"),
    );
    console.log(
      `[bench] ${String(hours).padStart(2)} h service answer ${mb(answerText)}: JSON.parse ${ms(parseAnswer)}, convertServiceTranscript ${ms(convert)} ${ratio(convert, parseAnswer)}`,
    );

    const srt = srtText(transcripts);
    const parseSrt = medianTime(runs, () =>
      parseSrtTranscript(srt, "a.srt", "", "Speaker"),
    );
    const transcriptJson = JSON.stringify(
      parseSrtTranscript(srt, "a.srt", "", "Speaker"),
    );
    const parseTranscript = medianTime(runs, () => JSON.parse(transcriptJson));
    const cuesJson = JSON.stringify(
      transcripts.flatMap((t) =>
        t.segments.map((s, i) => ({
          index: i + 1,
          start: s.startTime,
          end: s.endTime,
          text: s.text,
        })),
      ),
    );
    const parseCues = medianTime(runs, () => JSON.parse(cuesJson));
    console.log(
      `[bench] ${String(hours).padStart(2)} h SubRip file    ${mb(srt)}: parseSrtTranscript ${ms(parseSrt)}; JSON.parse of its transcript ${mb(transcriptJson)} ${ms(parseTranscript)} ${ratio(parseSrt, parseTranscript)}; of the bare cues ${ms(parseCues)} ${ratio(parseSrt, parseCues)}`,
    );
  }

  // The view, rendered into a simulated page; packages come from the interface's folder.
  const fromUi = createRequire(
    new URL("../../ui/package.json", import.meta.url),
  );
  const load = <T>(name: string) => import(fromUi.resolve(name)) as Promise<T>;
  const { JSDOM } = await load<{
    JSDOM: new (html: string) => { window: Window };
  }>("jsdom");
  const dom = new JSDOM("<!doctype html><html><body></body></html>");
  const g = globalThis as Record<string, unknown>;
  for (const key of [
    "window",
    "document",
    "navigator",
    "HTMLElement",
    "Node",
    "getComputedStyle",
  ])
    g[key] =
      key === "window"
        ? dom.window
        : (dom.window as unknown as Record<string, unknown>)[key];
  g.IS_REACT_ACT_ENVIRONMENT = false;
  const { createRoot } = await load<{
    createRoot(container: Element): {
      render(node: unknown): void;
      unmount(): void;
    };
  }>("react-dom/client");
  const { flushSync } = await load<{ flushSync(fn: () => void): void }>(
    "react-dom",
  );
  const { createElement } = await load<{
    createElement(type: unknown): unknown;
  }>("react");
  const { appStore, initialState } = await import("../../ui/store");
  const { serializeProjectUncached } = await import("../../ui/project/format");
  const { TranscriptsView } =
    await import("../../ui/views/transcripts/TranscriptsView");

  console.log("[bench] first render of the transcripts view (jsdom)");
  for (const hours of sizes("1,3,10,30")) {
    const project = generateProject(hours);
    const fileText = serializeProjectUncached(project);
    const parseFile = medianTime(runs, () => JSON.parse(fileText));
    const render = medianTime(runs, () => {
      appStore.setState({
        ...initialState(),
        projects: [JSON.parse(fileText)],
        currentProjectId: project.id,
      });
      const container = dom.window.document.createElement("div");
      const root = createRoot(container);
      flushSync(() => root.render(createElement(TranscriptsView)));
      root.unmount();
    });
    const renderOnly = render - parseFile;
    console.log(
      `[bench] ${String(hours).padStart(2)} h project file    ${mb(fileText)}: JSON.parse ${ms(parseFile)}, parse + first render  ${ms(render)} ${ratio(render, parseFile)} (render alone ${ratio(renderOnly, parseFile).trim()})`,
    );
  }
}

void main();
