// Projects of the export end-to-end tests and the texts expected of them, written by hand.
// "River Film" is the small project of the text documents' unit tests (two interviews whose
// file names share a reel, a clip whose interview is gone, stars, two themes); "Fresh" is a
// selects project without themes, opened from a folder the app may only list.
import { emptyProject } from "./projects.mjs";

const words = (speakerId, list) =>
  list.map(([word, startTime, endTime]) => ({
    word,
    startTime,
    endTime,
    confidence: 0.9,
    speakerId,
  }));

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

function clip(fields) {
  return {
    id: `clip-${fields.startTime}`,
    transcriptId: "t1",
    sourceFileName: "Interview_01.mov",
    speakerName: "Mara",
    quoteText: "",
    rationale: "",
    highlighted: false,
    ...fields,
    durationSeconds: fields.endTime - fields.startTime,
  };
}

export function riverProject(path, exportFolder, media) {
  const mara = (fields) => bite("t1", "Interview_01.mov", "Mara", "spk-mara", fields);
  const joe = (fields) => bite("t2", "Interview_02.mov", "Joe", "spk-joe", fields);
  return emptyProject(path, {
    id: "5d7e1f7a-8f7e-4f7c-9d1e-0f6a1b2c3d4e",
    name: "River Film",
    exportFolder,
    projectMode: "both",
    settings: { frameRate: 25, resolution: { width: 1920, height: 1080 }, multiTrackExport: true },
    transcripts: [
      transcript({
        id: "t1",
        sourceFileName: "Interview_01.mov",
        mediaFilePath: media.one,
        speakers: [{ id: "spk-mara", label: "Speaker A", name: "Mara", role: "subject" }],
        words: words("spk-mara", [
          ["We", 10, 10.5],
          ["built", 10.5, 11.25],
          ["it", 11.25, 12],
          ["together", 12.5, 13],
        ]),
        durationSeconds: 600,
        soundbiteVersions: [
          version("v-seg-1", "Original Segments", true, [
            mara({ text: "We built it", startTime: 10, endTime: 12, userSelected: true }),
            mara({ text: "together", startTime: 12.5, endTime: 13 }),
          ]),
          version("v-ai-1", "AI (Claude Sonnet 4.6)", false, [
            mara({ text: "We built it", startTime: 10, endTime: 11.75, userSelected: true }),
            mara({ text: "together", startTime: 12.5, endTime: 13, aiSelected: true }),
          ]),
        ],
        activeSoundbiteVersionIndex: 1,
      }),
      transcript({
        id: "t2",
        sourceFileName: "Interview_02.mov",
        mediaFilePath: media.two,
        speakers: [{ id: "spk-joe", label: "Speaker A", name: "Joe", role: "subject" }],
        words: words("spk-joe", [
          ["The", 59, 60.03],
          ["water", 60.03, 60.5],
          ["came", 60.5, 61],
        ]),
        durationSeconds: 900,
        soundbiteVersions: [
          version("v-seg-2", "Original Segments", true, [
            joe({ text: "The water came", startTime: 59, endTime: 61 }),
          ]),
        ],
      }),
    ],
    narratives: [
      {
        id: "nar-river",
        createdAt: "2026-03-04T05:06:07.000Z",
        sections: [
          {
            id: "sec-1",
            title: "Opening",
            description: "The flood arrives.",
            editorialRationale: "Grab attention.",
            clips: [
              clip({
                startTime: 10.25,
                endTime: 11.75,
                quoteText: "We built it",
                highlighted: true,
              }),
              clip({
                transcriptId: "t2",
                sourceFileName: "Interview_02.mov",
                speakerName: "Joe",
                startTime: 60.25,
                endTime: 61.25,
                quoteText: "water came",
              }),
            ],
            durationSeconds: 2.5,
          },
          {
            id: "sec-2",
            title: "Turn",
            description: "Leaving home.",
            editorialRationale: "Shift of mood.",
            clips: [
              clip({
                transcriptId: "gone",
                sourceFileName: "a.mov",
                speakerName: "Ana",
                startTime: 5,
                endTime: 6.5,
                quoteText: "We left",
              }),
            ],
            narration: { text: "Years later, the valley is quiet.", estimatedDurationSeconds: 4 },
            durationSeconds: 1.5,
          },
        ],
        totalDurationSeconds: 4,
        editorialSummary: "Start with the flood.",
        themes: [{ name: "Water" }, { name: "Home" }],
        modelChoice: "gemini-pro",
      },
    ],
    currentNarrativeIndex: 0,
    themeVersions: [
      {
        id: "tv-1",
        label: "Claude Sonnet 4.6 — Mar 4",
        createdAt: "2026-03-04T05:06:07.000Z",
        modelChoice: "sonnet",
        themes: [
          { name: "Water", segments: [{ transcriptId: "t2", startTime: 58, endTime: 62 }] },
          { name: "Home", segments: [{ transcriptId: "t1", startTime: 9, endTime: 12.25 }] },
        ],
      },
    ],
    activeThemeVersionIndex: 0,
  });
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
