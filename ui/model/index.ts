export * from "./types";
export * from "./helpers";
export * from "./encodedText";
export * from "./errorText";
export * from "./viewId";
