// Project records for the end-to-end tests to write before the app starts: a project file is
// plain JSON, so a test can hold any state without clicking through the views to make it.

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
