// Byte helpers for tests of bodies sent in parts.

export { joinedBytes } from "../model/bytes";
