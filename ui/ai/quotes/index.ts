export * from "./normalise";
export * from "./align";
export * from "./transcriptIndex";
export * from "./check";
export * from "./fix";
export * from "./summary";
