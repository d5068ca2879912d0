// Project records for the end-to-end tests to write before the app starts: a project file is
// plain JSON, so a test can hold any state without clicking through the views to make it.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp, waitFor, writeGrantStore } from "./harness.mjs";
import { find, projectRowXPath } from "./views-helpers.mjs";

/**
 * A folder under the sandbox's Documents, made if need be, by its real path: the app grants and
 * reports real paths, so a test compares against these.
 * @param {{home: string}} sandbox
 * @param {...string} names
 */
export function documentsFolder(sandbox, ...names) {
  const folder = join(realpathSync(join(sandbox.home, "Documents")), ...names);
  mkdirSync(folder, { recursive: true });
  return folder;
}

/** Writes `project` as the project file at `path`. @param {string} path @param {object} project */
export function writeProject(path, project) {
  writeFileSync(path, JSON.stringify(project, null, 2));
}

/** The project file at `path` as it is on disk now. @param {string} path */
export function readProject(path) {
  return JSON.parse(readFileSync(path, "utf8"));
}

/**
 * Waits until the project file at `path` holds what `check` looks for and returns what `check`
 * returned. The file is read afresh each time; one caught mid-write, or without the part `check`
 * reads, counts as not yet.
 * @template T
 * @param {string} path
 * @param {(project: any) => T} check
 * @param {string} what
 * @param {{timeoutMs?: number}} [options]
 * @returns {Promise<T>}
 */
export function fileHolds(path, check, what, options = {}) {
  return waitFor(
    () => {
      try {
        return check(readProject(path));
      } catch {
        return false;
      }
    },
    { ...options, what: `the project file to hold ${what}` },
  );
}

/**
 * A project with no material at `path`, exported beside it, with `fields` laid over it.
 * @param {string} path
 * @param {Record<string, unknown>} [fields]
 */
export function emptyProject(path, fields = {}) {
  return {
    id: "0b7f3f0e-3c1d-4a51-9a57-7d6f1d2c9e11",
    name: "Untitled",
    filePath: path,
    exportFolder: path.slice(0, path.lastIndexOf("/")),
    createdAt: "2026-12-01T09:00:00.000Z",
    updatedAt: "2026-12-01T09:00:00.000Z",
    settings: { frameRate: 25, resolution: { width: 1920, height: 1080 }, multiTrackExport: true },
    context: {
      description: "",
      tone: "",
      targetAudience: "",
      requiredBeats: "",
      speakerProminence: "",
    },
    transcripts: [],
    narratives: [],
    currentNarrativeIndex: -1,
    ...fields,
  };
}

/** An interview of a flood and its aftermath, a line a segment, for tests that need real sentences. */
export const FLOOD_LINES = [
  "The siren went off just after midnight.",
  "My father woke us and we carried the dog upstairs.",
  "By two the water was at the kitchen window.",
  "We sat on the roof and listened to the river.",
  "The boat came for us when it was light.",
  "Everything downstairs was brown and quiet.",
  "The neighbours brought soup for a week.",
  "Nobody asked if we would stay; we just started.",
  "We tore out the floors ourselves.",
  "My mother kept the photographs in the freezer to dry them.",
  "The insurance letter took nine months.",
  "Some families never came back.",
  "The school reopened in the church hall.",
  "I still check the river gauge every morning.",
  "We planted the garden again the second spring.",
  "It looks the same from the road.",
  "Inside it is a different house.",
  "My daughter thinks the water line is a drawing.",
  "I leave it there on purpose.",
  "It reminds us what we got through.",
];

/**
 * An interview of five-second lines (one every six seconds) by one subject, imported as text.
 * @param {string} id
 * @param {string} file
 * @param {string} speakerName
 * @param {string[]} lines
 */
export function interview(id, file, speakerName, lines) {
  const speakerId = `${id}-spk`;
  const segments = lines.map((text, i) => ({
    id: `${id}-seg-${i}`,
    speakerId,
    text,
    startTime: i * 6,
    endTime: i * 6 + 5,
    words: [],
  }));
  return {
    id,
    sourceFileName: file,
    mediaFilePath: "",
    speakers: [{ id: speakerId, label: "Speaker 1", name: speakerName, role: "subject" }],
    segments,
    words: [],
    importMethod: "text",
    rawText: lines.join("\n"),
    durationSeconds: lines.length * 6,
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
  };
}

/**
 * A rough cut's clip of one line of an `interview`; clip "c1" is the highlighted one.
 * @param {string} id
 * @param {ReturnType<typeof interview>} transcript
 * @param {number} line
 * @param {string} [rationale]
 */
export function clip(id, transcript, line, rationale = "It lands.") {
  const segment = transcript.segments[line];
  return {
    id,
    transcriptId: transcript.id,
    sourceFileName: transcript.sourceFileName,
    speakerName: transcript.speakers[0].name,
    quoteText: segment.text,
    startTime: segment.startTime,
    endTime: segment.endTime,
    rationale,
    durationSeconds: 5,
    highlighted: id === "c1",
  };
}

/**
 * A rough cut's section of five-second `clip`s, with `extra` laid over it.
 * @param {string} id
 * @param {string} title
 * @param {ReturnType<typeof clip>[]} clips
 * @param {Record<string, unknown>} [extra]
 */
export function section(id, title, clips, extra = {}) {
  return {
    id,
    title,
    description: `${title}, as the family remembers it.`,
    editorialRationale: `Why ${title} sits here.`,
    clips,
    durationSeconds: clips.length * 5,
    ...extra,
  };
}

/**
 * Writes a 12-second H.264/AAC video of the test picture at `path`, its sound from the lavfi
 * source `audio`; `faststart` moves its index (the moov box) to the front of the file.
 * @param {string} path
 * @param {string} audio
 * @param {{faststart?: boolean}} [options]
 */
export function makeVideo(path, audio, { faststart = true } = {}) {
  execFileSync("ffmpeg", [
    ...["-v", "error", "-y"],
    ...["-f", "lavfi", "-i", audio],
    ...["-f", "lavfi", "-i", "testsrc=s=320x180:r=25:d=12"],
    ...["-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"],
    ...(faststart ? ["-movflags", "+faststart"] : []),
    path,
  ]);
}

/**
 * Starts the app with the grants given (as `writeGrantStore` takes them) and opens the listed
 * project `name` from the home view, ready to play media. The app is stopped again when the
 * project does not open.
 * @param {Record<string, string[]>} grants
 * @param {string} name
 */
export async function startWithPlayableProject(sandbox, grants, name) {
  writeGrantStore(sandbox, grants);
  const app = await startApp(sandbox, {
    GST_DEBUG: process.env.GST_DEBUG ?? "",
    // Xvfb has no sound device: a sink that keeps time and discards the samples stands in.
    GST_PLUGIN_FEATURE_RANK: "fakeaudiosink:MAX",
  });
  try {
    await (await find(app.driver, projectRowXPath(name))).click();
    await waitFor(
      async () =>
        (await app.driver.executeScript(
          "return window.__tessaro_store__.getState().currentProject()?.name;",
        )) === name,
      { what: "the project to open" },
    );
    return app;
  } catch (error) {
    await app.stop();
    throw error;
  }
}
