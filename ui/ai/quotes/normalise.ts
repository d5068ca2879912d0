// Words of a quote or a transcript in the forms the quote check compares: plain (case,
// punctuation and spacing ignored) and canonical (also without filler words, numbers as digits).

/** Sounds that carry no words; a quote that drops or adds them still says the same thing. */
const FILLERS: ReadonlySet<string> = new Set([
  "um",
  "umm",
  "uh",
  "uhh",
  "uhm",
  "er",
  "erm",
  "ah",
  "eh",
  "hmm",
  "hm",
  "mm",
  "mhm",
]);

const UNITS: ReadonlyMap<string, number> = new Map([
  ["zero", 0],
  ["one", 1],
  ["two", 2],
  ["three", 3],
  ["four", 4],
  ["five", 5],
  ["six", 6],
  ["seven", 7],
  ["eight", 8],
  ["nine", 9],
  ["ten", 10],
  ["eleven", 11],
  ["twelve", 12],
  ["thirteen", 13],
  ["fourteen", 14],
  ["fifteen", 15],
  ["sixteen", 16],
  ["seventeen", 17],
  ["eighteen", 18],
  ["nineteen", 19],
]);

const TENS: ReadonlyMap<string, number> = new Map([
  ["twenty", 20],
  ["thirty", 30],
  ["forty", 40],
  ["fifty", 50],
  ["sixty", 60],
  ["seventy", 70],
  ["eighty", 80],
  ["ninety", 90],
]);

const SCALES: ReadonlyMap<string, number> = new Map([
  ["hundred", 100],
  ["thousand", 1000],
  ["million", 1_000_000],
  ["billion", 1_000_000_000],
]);

/**
 * Splits a text into lower-case words without punctuation. Hyphens and dashes separate words
 * ("twenty-five", "well—you"); apostrophes join ("don't" and "dont" are one word); a comma
 * before three digits groups thousands ("1,500" is "1500"), a point between digits is a
 * decimal point ("2.5"); "%" reads as "percent".
 */
export function plainWords(text: string): string[] {
  const spaced = text
    .toLowerCase()
    .normalize("NFKD")
    .replace(/\p{M}/gu, "")
    .replace(/%/g, " percent ")
    .replace(/(\d),(?=\d{3}(?!\d))/g, "$1")
    .replace(/(\d)\.(?=\d)/g, "$1\uE000")
    .replace(/['\u2018\u2019\u02bc]/g, "")
    .replace(/[^\p{L}\p{N}\uE000]+/gu, " ");
  const words: string[] = [];
  for (const raw of spaced.split(" ")) {
    if (raw !== "") words.push(raw.replace(/\uE000/g, "."));
  }
  return words;
}

// Plain forms of single transcript words. A project says the same few thousand words over and
// over, and every row of a long soundbite list checks its range word by word; the regular
// expressions above are most of that check's cost.
const wordForms = new Map<string, readonly string[]>();
const WORD_FORMS_KEPT = 100_000;

/** `plainWords` of one transcript word, kept per distinct text. */
export function plainWordsOfWord(word: string): readonly string[] {
  let known = wordForms.get(word);
  if (known === undefined) {
    if (wordForms.size >= WORD_FORMS_KEPT) wordForms.clear();
    known = Object.freeze(plainWords(word));
    wordForms.set(word, known);
  }
  return known;
}

export function isFiller(word: string): boolean {
  return FILLERS.has(word);
}

function isNumberWord(word: string): boolean {
  return UNITS.has(word) || TENS.has(word) || SCALES.has(word);
}

/**
 * Reads number words from `start` as long as they form one number ("one hundred and five",
 * "forty two", "three thousand"). Answers the value and how many words it used, or null when
 * no number starts there.
 */
function readNumber(
  words: readonly string[],
  start: number,
  impliedOne = false,
): { value: number; used: number } | null {
  let total = 0;
  // "a hundred" and "a thousand" start with a one that is not written as a number word.
  let group = impliedOne ? 1 : 0;
  // What the current group already holds, so "forty two" joins but "two forty" does not.
  let hasTens = false;
  let hasUnits = impliedOne;
  let used = 0;
  let i = start;
  while (i < words.length) {
    const word = words[i] as string;
    const unit = UNITS.get(word);
    const ten = TENS.get(word);
    const scale = SCALES.get(word);
    if (unit !== undefined) {
      if (hasUnits || (hasTens && unit >= 10)) break;
      group += unit;
      hasUnits = true;
    } else if (ten !== undefined) {
      if (hasTens || hasUnits) break;
      group += ten;
      hasTens = true;
    } else if (scale !== undefined) {
      if (used === 0 && !impliedOne) break;
      if (scale === 100) {
        if (group >= 100 || group === 0) break;
        group *= 100;
      } else {
        total += (group === 0 ? 1 : group) * scale;
        group = 0;
      }
      hasTens = false;
      hasUnits = false;
    } else if (word === "and" && used > 0 && i + 1 < words.length) {
      // "a hundred and five": "and" belongs to the number only between its words.
      const next = words[i + 1] as string;
      if (!(UNITS.has(next) || TENS.has(next)) || group % 100 !== 0 || group === 0) break;
    } else {
      break;
    }
    i++;
    if (word !== "and") used = i - start;
  }
  if (used === 0) return null;
  return { value: total + group, used };
}

/** One word of the canonical form and the plain word it started at. */
export interface CanonicalWord {
  word: string;
  from: number;
  to: number;
}

/**
 * The canonical form of plain words: filler words dropped and numbers written in digits, each
 * remembering which plain words it came from (so a match can be turned back into times).
 */
export function canonicalWords(words: readonly string[]): CanonicalWord[] {
  const out: CanonicalWord[] = [];
  let i = 0;
  while (i < words.length) {
    const word = words[i] as string;
    if (isFiller(word)) {
      i++;
      continue;
    }
    if (word === "a" && SCALES.has(words[i + 1] ?? "")) {
      const number = readNumber(words, i + 1, true);
      if (number) {
        out.push({ word: String(number.value), from: i, to: i + number.used });
        i += number.used + 1;
        continue;
      }
    }
    if (isNumberWord(word)) {
      const number = readNumber(words, i);
      if (number) {
        out.push({ word: String(number.value), from: i, to: i + number.used - 1 });
        i += number.used;
        continue;
      }
    }
    out.push({ word: /^\d+(\.\d+)?$/.test(word) ? String(Number(word)) : word, from: i, to: i });
    i++;
  }
  return out;
}
