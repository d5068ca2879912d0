// Bytes as standard Base64 (the form `write_binary_file_base64` takes), through the platform's
// btoa a piece at a time: one character code per argument would overflow the call stack.

const PIECE = 0x2000;

export function base64Of(bytes: Uint8Array): string {
  const pieces: string[] = [];
  for (let at = 0; at < bytes.length; at += PIECE) {
    pieces.push(String.fromCharCode(...bytes.subarray(at, at + PIECE)));
  }
  return btoa(pieces.join(""));
}
