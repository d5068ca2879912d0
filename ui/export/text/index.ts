// Text documents of a project: pure builders that return the text and touch no file.

export { generatedLine, localDateTime, type TextClock } from "./clock";
export { captionCues, writeSrt, writeWebVtt, type CaptionCue } from "./captions";
export { writeEdl } from "./edl";
export { writeNarrationSuggestions } from "./narration";
export { writePaperEdit } from "./paperEdit";
export { ReelTable, reelName } from "./reels";
export { writeSelectsLog } from "./selectsLog";
export { writeProjectSummary } from "./summary";
export { writeThematicPaperEdit } from "./thematicPaperEdit";
export { edlTimecode, edlTimecodeMode, firstHourFrames, type EdlTimecodeMode } from "./timecode";
