export * from "./words";
export * from "./serviceTranscript";
export * from "./srt";
export * from "./plainText";
export * from "./transcriptText";
export * from "./queue";
