// Timeline export: pure writers and their building blocks. The effects (slate images) live in
// ./effects and take the core call as a parameter.

export { escapeXml } from "./xml";
export { framesAt, secondsToFrames, timelineRate, type TimelineRate } from "./frames";
export { lastPathComponent, mediaPathUrl, percentEncode } from "./paths";
export { snapToWords, type TimeRange } from "./words";
export {
  groupSoundbitesByTheme,
  isRaised,
  OTHER_CLIPS,
  soundbitesForSource,
  starredSoundbites,
  themeOfSoundbite,
  themesCoveringSoundbite,
  type SoundbiteSource,
  type ThemeEntry,
  type ThemeGroup,
} from "./soundbites";
export { layoutSlate, slatePaths, slateStem, type SlateLayout } from "./slateLayout";
export { FALLBACK_MEDIA_SECONDS, writeRoughCutXml } from "./xmeml/roughCut";
export {
  writeCombinedSelectsXml,
  writeTranscriptSelectsXml,
  type SelectsOptions,
} from "./xmeml/selects";
export {
  DEFAULT_SLATE_SECONDS,
  THEME_GAP_SECONDS,
  writeThematicXml,
  type ThematicOptions,
} from "./xmeml/thematic";

// The text documents and the export view's plans.
export * from "./text";
export * from "./view/derived";
export * from "./view/actions";
export * from "./view/everything";
