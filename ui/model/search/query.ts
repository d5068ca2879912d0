// What a search asks for: words that must all occur in one line, in any order, and phrases
// (typed in double quotes) whose words must occur together in the order typed.

import { tokenize } from "./fold";

/**
 * One thing a line must contain: a single word, or several words one right after the other.
 * The last word of a term also matches a longer word it begins (the editor is still typing).
 */
export interface Term {
  words: string[];
}

export interface Query {
  terms: Term[];
}

const QUOTED = /["\u201C\u201D\u201E]([^"\u201C\u201D\u201E]*)["\u201C\u201D\u201E]?/g;

/**
 * The terms of what was typed. An unclosed quote runs to the end; a word joined by punctuation
 * ("well-known", "9:30") is read as a phrase of its parts. Empty when nothing searchable is left
 * (an empty field, or only punctuation).
 */
export function parseQuery(text: string): Query {
  const terms: Term[] = [];
  const addPhrase = (part: string) => {
    const words = tokenize(part).map((token) => token.form);
    if (words.length > 0) terms.push({ words });
  };
  let rest = "";
  let last = 0;
  for (const found of text.matchAll(QUOTED)) {
    rest += " " + text.slice(last, found.index);
    addPhrase(found[1] ?? "");
    last = found.index + found[0].length;
  }
  rest += " " + text.slice(last);
  for (const piece of rest.split(/\s+/)) addPhrase(piece);
  return { terms: dedupe(terms) };
}

function dedupe(terms: Term[]): Term[] {
  const seen = new Set<string>();
  return terms.filter((term) => {
    const key = term.words.join(" ");
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

export function isEmptyQuery(query: Query): boolean {
  return query.terms.length === 0;
}
