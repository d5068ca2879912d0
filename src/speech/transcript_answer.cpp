/*
 * Copies a fixed set of members from a transcript answer into a new object, checking each one's
 * type on the way. Utterances and words pass through the same two helpers, move_fields for plain
 * values and move_list for arrays, with an utterance reducing its own words in turn. Values are
 * moved, so the source is used up as it is read.
 */
#include "speech/transcript_answer.hpp"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace tessaro {

namespace {

enum class Kind { text, number, text_or_number };

struct Field {
  const char* name;
  Kind kind;
};

bool finite_number(const Json& value) {
  return value.is_number() && std::isfinite(value.get<double>());
}

bool has_kind(const Json& value, Kind kind) {
  switch (kind) {
    case Kind::text:
      return value.is_string();
    case Kind::number:
      return finite_number(value);
    case Kind::text_or_number:
      return value.is_string() || finite_number(value);
  }
  return false;
}

void move_fields(Json& from, Json& to, std::initializer_list<Field> fields) {
  for (const Field& field : fields) {
    const auto it = from.find(field.name);
    // A member of the wrong kind is not moved and leaves no key in `to`. A moved one leaves an
    // emptied value behind, so each name can be taken from `from` only once.
    if (it != from.end() && has_kind(*it, field.kind)) to[field.name] = std::move(*it);
  }
}

// The object elements of a list member, each reduced by `keep`; nothing when it is no list.
template <class Keep>
void move_list(Json& from, Json& to, const char* name, Keep keep) {
  const auto it = from.find(name);
  if (it == from.end() || !it->is_array()) return;
  // An empty array, or one with no objects in it, still yields an empty list, unlike a missing
  // member, which yields no key.
  Json list = Json::array();
  for (Json& item : *it) {
    if (item.is_object()) list.push_back(keep(std::move(item)));
  }
  to[name] = std::move(list);
}

Json kept_word(Json word) {
  Json out = Json::object();
  move_fields(word, out,
              {{"text", Kind::text},
               {"start", Kind::number},
               {"end", Kind::number},
               {"confidence", Kind::number}});
  return out;
}

Json kept_utterance(Json utterance) {
  Json out = Json::object();
  move_fields(utterance, out,
              {{"speaker", Kind::text_or_number},
               {"text", Kind::text},
               {"start", Kind::number},
               {"end", Kind::number}});
  move_list(utterance, out, "words", kept_word);
  return out;
}

}  // namespace

Json kept_transcript_members(Json answer) {
  Json out = Json::object();
  if (!answer.is_object()) return out;
  move_fields(
      answer, out,
      {{"id", Kind::text}, {"status", Kind::text}, {"error", Kind::text}, {"text", Kind::text}});
  move_list(answer, out, "utterances", kept_utterance);
  move_list(answer, out, "words", kept_word);
  move_fields(answer, out, {{"audio_duration", Kind::number}});
  return out;
}

}  // namespace tessaro
