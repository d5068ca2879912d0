// Projects of the export end-to-end tests and the texts expected of them, written by hand.
// "River Film" is the small project of the text documents' unit tests, read from their fixture
// (two interviews whose file names share a reel, a clip whose interview is gone, stars, two
// themes); "Fresh" is a selects project without themes, opened from a folder the app may only
// list.
import { readFileSync } from "node:fs";
import { emptyProject } from "./projects.mjs";

function bite(transcriptId, sourceFileName, speakerName, speakerId, fields) {
  return {
    id: `sb-${transcriptId}-${fields.startTime}-${fields.endTime}-${fields.aiSelected ? 1 : 0}`,
    transcriptId,
    sourceFileName,
    speakerName,
    speakerId,
    aiSelected: false,
    userSelected: false,
    durationSeconds: fields.endTime - fields.startTime,
    ...fields,
  };
}

function version(id, label, isSegmentBased, soundbites) {
  return {
    id,
    label,
    soundbites,
    createdAt: "2026-03-02T10:00:00.000Z",
    isSegmentBased,
    durationRange: null,
  };
}

function transcript(fields) {
  return {
    segments: [],
    importMethod: "assemblyai",
    rawText: "",
    soundbiteVersions: [],
    activeSoundbiteVersionIndex: 0,
    ...fields,
  };
}

const RIVER = JSON.parse(
  readFileSync(new URL("../export/text/fixtures/riverFilm.json", import.meta.url), "utf8"),
);

/** River Film written at `path`, its interviews at the `media` paths (by transcript id). */
export function riverProject(path, exportFolder, media) {
  const mediaOf = { t1: media.one, t2: media.two };
  return emptyProject(path, {
    id: "5d7e1f7a-8f7e-4f7c-9d1e-0f6a1b2c3d4e",
    name: RIVER.name,
    exportFolder,
    projectMode: RIVER.projectMode,
    settings: RIVER.settings,
    context: RIVER.context,
    transcripts: RIVER.transcripts.map((t) => ({ ...t, mediaFilePath: mediaOf[t.id] })),
    narratives: [RIVER.narrative],
    currentNarrativeIndex: 0,
    themeVersions: [
      {
        id: "tv-1",
        label: "Claude Sonnet 4.6 — Mar 4",
        createdAt: "2026-03-04T05:06:07.000Z",
        modelChoice: "sonnet",
        themes: RIVER.themes,
      },
    ],
    activeThemeVersionIndex: 0,
  });
}

/**
 * River Film as a project from elsewhere might hold it, named "Flood": a speaker label with an
 * FCM line, a clip's file name with an event after CR LF, a section title with controls XML
 * forbids before an emoji.
 */
export function floodProject(path, exportFolder, media) {
  const river = riverProject(path, exportFolder, media);
  const [opening, ...rest] = river.narratives[0].sections;
  const [first, ...others] = opening.clips;
  const clips = [
    {
      ...first,
      speakerName: "Mara\nFCM: DROP FRAME",
      sourceFileName:
        "Interview_01.mov\r\n002  AX       AA/V  C        00:00:00:00 00:00:01:00 01:00:00:00 01:00:00:01",
    },
    ...others,
  ];
  const sections = [{ ...opening, title: "Opening\u0001\u000B 😀", clips }, ...rest];
  return {
    ...river,
    id: "3c9a2b1e-6d4f-4e8a-b7c5-2f1e0d9c8b7a",
    name: "Flood",
    narratives: [{ ...river.narratives[0], sections }],
  };
}

// The list at 25 fps, as the unit tests of the edit decision list expect it.
export const EDL_25 = [
  "TITLE: River Film - Rough Cut",
  "FCM: NON-DROP FRAME",
  "",
  "001  INTERVIE AA/V  C        00:00:10:00 00:00:12:00 01:00:00:00 01:00:02:00",
  "* FROM CLIP NAME: Interview_01.mov",
  "* SPEAKER: Mara",
  "",
  "002  INTER002 AA/V  C        00:01:00:01 00:01:01:00 01:00:02:00 01:00:02:24",
  "* FROM CLIP NAME: Interview_02.mov",
  "* SPEAKER: Joe",
  "",
  "003  A        AA/V  C        00:00:05:00 00:00:06:13 01:00:02:24 01:00:04:12",
  "* FROM CLIP NAME: a.mov",
  "* SPEAKER: Ana",
  "",
].join("\n");

export const NARRATION = "TURN\n\nYears later, the valley is quiet.";

function segment(id, speakerId, text, startTime, endTime) {
  return { id, speakerId, text, startTime, endTime, words: [] };
}

export function freshProject(path) {
  const interview = (id, file, name, lines) => {
    const segments = lines.map(([text, start, end], i) =>
      segment(`${id}-seg-${i}`, `${id}-spk`, text, start, end),
    );
    return transcript({
      id,
      sourceFileName: file,
      mediaFilePath: "",
      speakers: [{ id: `${id}-spk`, label: "A", name, role: "subject" }],
      segments,
      rawText: lines.map(([text]) => text).join(" "),
      durationSeconds: 60,
      soundbiteVersions: [
        version(
          `${id}-seg`,
          "Original Segments",
          true,
          segments.map((s, i) =>
            bite(id, file, name, `${id}-spk`, {
              text: s.text,
              startTime: s.startTime,
              endTime: s.endTime,
              userSelected: i === 0,
            }),
          ),
        ),
      ],
    });
  };
  return emptyProject(path, {
    id: "8a1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d",
    name: "Fresh",
    projectMode: "selects",
    transcripts: [
      interview("f1", "Harbour.mov", "Ines", [
        ["The boats came back at dawn.", 1, 4],
        ["We lost the old pier that winter.", 5, 9],
      ]),
      interview("f2", "Market.mov", "Tom", [
        ["My father sold fish here.", 2, 5],
        ["Nobody comes on Sundays now.", 6, 10],
      ]),
    ],
  });
}
