// Records of a project. Field names are the project file's keys. Records may carry keys that
// this version does not know: they are kept as they were read and written back unchanged.

export type ProjectMode = "ai-cut" | "selects" | "both";
export type ImportMethod = "assemblyai" | "local" | "srt" | "text";
export type ModelChoice = string;
export type BackupReason = "transcription" | "narrative" | "soundbites";

export interface Resolution {
  width: number;
  height: number;
}

export interface ProjectSettings {
  frameRate: number;
  resolution: Resolution;
  multiTrackExport: boolean;
  /**
   * Whether paper edits and logs give times in each media file's own start timecode, where it
   * has one. Absent (files written before the option) means on.
   */
  sourceTimecodeInDocuments?: boolean;
  /**
   * "Keep this project on this machine": only servers on this machine are used for it. Absent
   * (files written before the setting) means off.
   */
  localOnly?: boolean;
}

export interface ProjectContext {
  description: string;
  tone: string;
  targetAudience: string;
  requiredBeats: string;
  speakerProminence: string;
}

export interface NarrativeConfig {
  targetLengthSeconds: number;
  modelChoice: ModelChoice;
  enableNarration: boolean;
  storyArcId?: string;
}

/** The story analysis exactly as the model returned it. */
export type StoryOutline = Record<string, unknown>;

export interface Speaker {
  id: string;
  label: string;
  name: string;
  role: string;
  excluded?: boolean;
}

export interface Word {
  word: string;
  startTime: number;
  endTime: number;
  confidence: number;
  speakerId: string;
}

export interface Segment {
  id: string;
  speakerId: string;
  text: string;
  startTime: number;
  endTime: number;
  words: Word[];
  /** True once an editor corrected the text; absent on a segment as the service gave it. */
  corrected?: boolean;
}

export interface Soundbite {
  id: string;
  transcriptId: string;
  sourceFileName: string;
  speakerName: string;
  speakerId: string;
  text: string;
  startTime: number;
  endTime: number;
  durationSeconds: number;
  aiSelected: boolean;
  userSelected: boolean;
  rationale?: string;
}

export interface DurationRange {
  min: number;
  max: number;
}

export interface SoundbiteVersion {
  id: string;
  label: string;
  soundbites: Soundbite[];
  createdAt: string;
  isSegmentBased: boolean;
  durationRange: DurationRange | null;
  modelChoice?: ModelChoice;
}

/** What the media file said about itself when it was probed; absent facts are null. */
export interface MediaFacts {
  durationSeconds: number | null;
  hasVideo: boolean;
  frameRate: number | null;
  /** The container's start timecode, checked to be a real label at its rate. */
  startTimecode: { text: string; rate: number; dropFrame: boolean } | null;
  /** A broadcast WAV's time reference: samples since midnight over the sample rate. */
  timeReferenceSeconds: number | null;
  audioChannels: number | null;
  audioSampleRate: number | null;
}

export interface Transcript {
  id: string;
  sourceFileName: string;
  mediaFilePath: string;
  speakers: Speaker[];
  segments: Segment[];
  words: Word[];
  importMethod: ImportMethod;
  rawText: string;
  durationSeconds: number;
  soundbiteVersions: SoundbiteVersion[];
  activeSoundbiteVersionIndex: number;
  /** Facts of the media file, once probed (files written before probing have none). */
  mediaFacts?: MediaFacts;
}

export interface Narration {
  text: string;
  estimatedDurationSeconds: number;
}

export interface Clip {
  id: string;
  transcriptId: string;
  sourceFileName: string;
  speakerName: string;
  quoteText: string;
  startTime: number;
  endTime: number;
  rationale: string;
  durationSeconds: number;
  highlighted: boolean;
}

export interface Section {
  id: string;
  title: string;
  description: string;
  editorialRationale: string;
  clips: Clip[];
  narration?: Narration;
  durationSeconds: number;
}

export interface NarrativeTheme {
  name: string;
  [member: string]: unknown;
}

export interface ReserveClip {
  transcriptId: string;
  sourceFileName: string;
  speakerName: string;
  quoteText: string;
  startTime: number;
  endTime: number;
  durationSeconds: number;
  whyCut: string;
  suggestedPlacement: string;
}

export interface ReserveSection {
  title: string;
  description: string;
  whyCut: string;
  suggestedPlacement: string;
  clips: ReserveClip[];
}

export interface Narrative {
  id: string;
  createdAt: string;
  feedback?: string;
  sections: Section[];
  totalDurationSeconds: number;
  editorialSummary: string;
  themes: NarrativeTheme[];
  reserveSections?: ReserveSection[];
  reserveClips?: ReserveClip[];
  modelChoice: ModelChoice;
}

export interface ThemeRange {
  transcriptId: string;
  startTime: number;
  endTime: number;
}

export interface Theme {
  name: string;
  segments: ThemeRange[];
}

export interface ThemeVersion {
  id: string;
  label: string;
  createdAt: string;
  modelChoice: ModelChoice;
  themes: Theme[];
}

export interface Project {
  id: string;
  name: string;
  filePath: string;
  exportFolder: string;
  /** Missing in older files; read as "ai-cut" (see `modeOf`). */
  projectMode?: ProjectMode;
  createdAt: string;
  updatedAt: string;
  settings: ProjectSettings;
  context: ProjectContext;
  transcripts: Transcript[];
  narratives: Narrative[];
  currentNarrativeIndex: number;
  lastNarrativeConfig?: NarrativeConfig;
  lastStoryOutline?: StoryOutline;
  themeVersions?: ThemeVersion[];
  activeThemeVersionIndex?: number;
  themeAssignments?: Theme[];
}

/** The servers on this machine as the core keeps them; empty strings for none. */
export interface LocalServices {
  modelUrl: string;
  modelName: string;
  speechUrl: string;
  speechModel: string;
}

export interface ApiKeyStatus {
  anthropic: boolean;
  assemblyai: boolean;
  google: boolean;
  openai: boolean;
}

export interface BackupEntry {
  path: string;
  timestamp: string;
  reason: BackupReason;
  displayTime: string;
}

export type BatchStatus =
  "waiting" | "extracting" | "uploading" | "transcribing" | "done" | "error" | "cancelled";

/** A queued media file of the transcription queue. */
export interface BatchEntry {
  id: string;
  /** Absolute path as the file dialog returned it. */
  filePath: string;
  /** The last path component. */
  fileName: string;
  status: BatchStatus;
  /** The failure's message, with the status "error". */
  error?: string;
  /** Transcribed by the speech server on this machine rather than the cloud service. */
  onThisMachine?: boolean;
}

export interface DownloadProgress {
  downloaded: number;
  total: number;
}

export interface UpdateManifest {
  version: string;
  sha256: string;
  url: string;
  notes?: string;
  pub_date?: string;
}
