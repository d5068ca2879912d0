export * from "./fold";
export * from "./query";
export * from "./lineIndex";
export * from "./match";
export * from "./sentenceRange";
export * from "./run";
