// The form words are compared in: lower case, without accents and without punctuation, so
// "Café," in a transcript and "cafe" typed in the search field are the same word.

/** Letters that carry no combining mark to drop but are read as plain Latin letters. */
const PLAIN: Readonly<Record<string, string>> = {
  ß: "ss",
  æ: "ae",
  œ: "oe",
  ø: "o",
  ł: "l",
  đ: "d",
  ð: "d",
  þ: "th",
  ı: "i",
};

// A word is a run of letters, digits and marks; apostrophes inside it join its parts ("don't").
const WORD = /[\p{L}\p{N}\p{M}]+(?:['\u2019\u02BC][\p{L}\p{N}\p{M}]+)*/gu;
const DROPPED = /[\p{M}'\u2019\u02BC]/gu;
const SPECIAL = /[ßæœøłđðþı]/g;
const ASCII_WORD = /^[a-z0-9]+$/;

/** One word of `text` in its compared form, with where it stands in `text`. */
export interface Token {
  form: string;
  start: number;
  end: number;
}

/** The compared form of one word. */
export function foldWord(word: string): string {
  const lower = word.toLowerCase();
  // Most transcript words are plain ASCII already: the normalisation is the costly part.
  if (ASCII_WORD.test(lower)) return lower;
  return lower
    .normalize("NFD")
    .replace(DROPPED, "")
    .replace(SPECIAL, (letter) => PLAIN[letter] ?? letter);
}

/** The words of `text` in order, punctuation and spacing between them left out. */
export function tokenize(text: string): Token[] {
  const tokens: Token[] = [];
  for (const found of text.matchAll(WORD)) {
    const start = found.index;
    const form = foldWord(found[0]);
    if (form !== "") tokens.push({ form, start, end: start + found[0].length });
  }
  return tokens;
}
