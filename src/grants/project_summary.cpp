/*
 * Reads a project's JSON piece by piece and keeps only a small summary, never building the whole
 * document. Cursor fetches pieces from the caller's ReadChunk and has TextCheck examine each
 * before the parser sees it; ByteIterator feeds the bytes to nlohmann's SAX parser, which reports
 * values to SummarySax. When the parser stops, summarize_project drains the remaining input and
 * only then picks the answer, because a read failure or invalid text outranks a JSON error. A
 * blank file is a success without a value.
 */
#include "grants/project_summary.hpp"

#include <cstddef>
#include <iterator>

#include "base/json_read.hpp"
#include "base/utf8.hpp"

namespace tessaro {

namespace {

// Checks a text that arrives in pieces, a character possibly split between two of them, and
// whether it is white space only in the page's sense (`String.prototype.trim`).
class TextCheck {
 public:
  // False means invalid UTF-8. A character cut by the end of a piece waits in pending_: if one
  // piece ends with C3 and the next starts with A9, the two bytes are joined and checked as one
  // character before the rest of the piece.
  bool feed(std::string_view piece) {
    if (!pending_.empty()) {
      const std::size_t need = sequence_length(static_cast<unsigned char>(pending_[0]));
      const std::size_t take = std::min(piece.size(), need - pending_.size());
      pending_.append(piece.substr(0, take));
      piece.remove_prefix(take);
      // The piece was too short to complete the character and is used up; the next one goes on
      // filling it.
      if (pending_.size() < need) return true;
      if (!take_whole(pending_)) return false;
      pending_.clear();
    }
    const std::size_t cut = complete_prefix(piece);
    if (!take_whole(piece.substr(0, cut))) return false;
    pending_.assign(piece.substr(cut));
    return true;
  }
  // Meaningful only after the last piece: bytes still pending then are a character that never got
  // its end.
  bool finish() const { return pending_.empty(); }
  bool blank() const { return blank_; }

 private:
  // 1 for a byte that cannot start a longer sequence: the check of the whole piece decides.
  static std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF8) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
  }

  // The length of `piece` without a sequence cut off at its end.
  static std::size_t complete_prefix(std::string_view piece) {
    // Three bytes back are enough, since a cut sequence of at most four lacks at least one. For a
    // piece ending in E2 82, 82 is a continuation byte and E2 needs three bytes but has two, so
    // the last two are left for the next piece.
    for (std::size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
      const auto byte = static_cast<unsigned char>(piece[piece.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;
      return sequence_length(byte) > back ? piece.size() - back : piece.size();
    }
    return piece.size();
  }

  static bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
  }

  bool take_whole(std::string_view text) {
    // Validity comes first so that decode_utf8 below meets only whole characters.
    if (!is_valid_utf8(text)) return false;
    // The first character that is not a space ends this scan for good, so later pieces pay only
    // for the UTF-8 check.
    while (blank_ && !text.empty()) {
      char32_t c = static_cast<unsigned char>(text[0]);
      std::size_t n = 1;
      if (c >= 0x80) n = decode_utf8(text, c);
      blank_ = is_space(c);
      text.remove_prefix(n);
    }
    return true;
  }

  std::string pending_;
  bool blank_ = true;
};

// The file's bytes one at a time for the parser, fetched and checked a piece at a time. Stops
// at the first failed read or invalid text, which then decides the answer.
class Cursor {
 public:
  explicit Cursor(const ReadChunk& next) : next_(next) {}

  // Also does the fetching, so it must have returned false before current() is read. An empty
  // piece means the end of the input. Once stopped_ is set the source is not called again, and a
  // piece that failed its check never reaches the parser.
  bool at_end() {
    if (pos_ < piece_.size()) return false;
    while (!stopped_) {
      auto piece = next_();
      if (!piece) {
        read_error_ = piece.error();
        stopped_ = true;
      } else if (piece->empty()) {
        stopped_ = true;
      } else if (!check_.feed(*piece)) {
        not_utf8_ = true;
        stopped_ = true;
      } else {
        piece_ = *piece;
        pos_ = 0;
        return false;
      }
    }
    return true;
  }
  const char& current() const { return piece_[pos_]; }
  void advance() { ++pos_; }
  // Reads what the parser left, so a failure after its stop still counts.
  void drain() {
    while (!at_end()) pos_ = piece_.size();
  }

  const std::string& read_error() const { return read_error_; }
  // Ask only after drain(): in the middle of the input a pending character is normal.
  bool not_utf8() const { return not_utf8_ || !check_.finish(); }
  bool blank() const { return check_.blank(); }

 private:
  // Held by reference, so the callback must outlive the cursor.
  const ReadChunk& next_;
  // A view into the source's bytes, which must stay valid until the next fetch.
  std::string_view piece_;
  std::size_t pos_ = 0;
  bool stopped_ = false;
  bool not_utf8_ = false;
  std::string read_error_;
  TextCheck check_;
};

// A single-pass iterator: copies share one Cursor, so advancing one moves them all. A
// default-constructed one stands for the end.
class ByteIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  ByteIterator() = default;
  explicit ByteIterator(Cursor& cursor) : cursor_(&cursor) {}
  reference operator*() const { return cursor_->current(); }
  ByteIterator& operator++() {
    cursor_->advance();
    return *this;
  }
  ByteIterator operator++(int) {
    ByteIterator before = *this;
    cursor_->advance();
    return before;
  }
  // Compares only whether each side has ended, which is all a loop up to the end needs. The
  // comparison may itself fetch the next piece.
  bool operator==(const ByteIterator& other) const { return ended() == other.ended(); }

 private:
  bool ended() const { return cursor_ == nullptr || cursor_->at_end(); }
  Cursor* cursor_ = nullptr;
};

enum class Member {
  other,
  id,
  name,
  project_mode,
  created_at,
  updated_at,
  settings,
  context,
  transcripts,
  narratives
};

Member member_of(std::string_view key) {
  if (key == "id") return Member::id;
  if (key == "name") return Member::name;
  if (key == "projectMode") return Member::project_mode;
  if (key == "createdAt") return Member::created_at;
  if (key == "updatedAt") return Member::updated_at;
  if (key == "settings") return Member::settings;
  if (key == "context") return Member::context;
  if (key == "transcripts") return Member::transcripts;
  if (key == "narratives") return Member::narratives;
  return Member::other;
}

const char* field_of(Member m) {
  switch (m) {
    case Member::id:
      return "id";
    case Member::name:
      return "name";
    case Member::project_mode:
      return "projectMode";
    case Member::created_at:
      return "createdAt";
    case Member::updated_at:
      return "updatedAt";
    case Member::transcripts:
      return "transcripts";
    case Member::narratives:
      return "narratives";
    // Settings and context have no field of their own in the summary; begin() handles them
    // separately.
    default:
      return nullptr;
  }
}

// The row shows a description's first line only, so only that is kept (and cached).
Json first_line(const Json& text) {
  // The caller must have checked for a string, as get_ref throws on other types. Without a
  // newline, find gives npos and the whole text is kept.
  const auto& whole = text.get_ref<const std::string&>();
  return Json(whole.substr(0, whole.find('\n')));
}

// Keeps the top level's members the list reads and only counts or passes over the rest.
class SummarySax {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  SummarySax() {
    // These fields are present as null even when the file lacks them. "localOnly" is left out, so
    // it appears only when the settings hold it.
    for (const char* field : {"id", "name", "projectMode", "createdAt", "updatedAt", "description",
                              "transcripts", "narratives"}) {
      summary_[field] = nullptr;
    }
  }

  // Below the members' own members nothing is read: most of a file's values pass by there.
  bool null() { return depth_ > 2 || scalar(Json(nullptr)); }
  bool boolean(bool v) { return depth_ > 2 || scalar(Json(v)); }
  bool number_integer(number_integer_t v) { return depth_ > 2 || scalar(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return depth_ > 2 || scalar(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return depth_ > 2 || scalar(Json(v)); }
  bool binary(binary_t&) { return depth_ > 2 || scalar(Json(nullptr)); }
  bool string(string_t& v) {
    if (depth_ > 2) return true;
    // Text is kept only where the summary may use it. Elsewhere a null stands in, because begin()
    // must still see the value to count it as an array element.
    if (depth_ == 1 || inner_ == Inner::description || inner_ == Inner::local_only) {
      return scalar(Json(std::move(v)));
    }
    return scalar(Json(nullptr));
  }

  // open() takes the depth to 3 at most; containers further down go through deeper(), which
  // applies the depth limit.
  bool start_object(std::size_t) { return depth_ > 2 ? deeper() : open(Json::object()); }
  bool start_array(std::size_t) { return depth_ > 2 ? deeper() : open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // A key arrives before its value, so it is remembered for the begin() that follows. Keys deeper
  // than the second level change nothing.
  bool key(string_t& k) {
    if (depth_ == 1) {
      member_ = member_of(k);
    } else if (depth_ == 2 && within_ == Member::settings) {
      inner_ = k == "localOnly" ? Inner::local_only : Inner::other;
    } else if (depth_ == 2 && within_ == Member::context) {
      inner_ = k == "description" ? Inner::description : Inner::other;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    // The first message wins, since the depth check writes to the same string.
    if (error_.empty()) error_ = ex.what();
    return false;
  }

  const std::string& error() const { return error_; }
  bool top_is_object() const { return top_is_object_; }
  Json take() { return std::move(summary_); }

 private:
  enum class Inner { other, local_only, description };

  // A value starts: at the top, as a member of the top object, or inside one of its members.
  void begin(const Json& value) {
    // Runs before open() raises depth_, so depth_ is that of the value's surroundings. In
    // {"transcripts":[{},{}]} the object starts at 0, the array at 1 and sets the count to 0, and
    // each {} at 2 and adds one, giving 2.
    if (depth_ == 0) {
      top_is_object_ = value.is_object();
    } else if (depth_ == 1) {
      if (const char* field = field_of(member_)) {
        const bool counted = member_ == Member::transcripts || member_ == Member::narratives;
        if (counted) {
          summary_[field] = value.is_array() ? Json(0) : Json(nullptr);
        } else {
          summary_[field] = value.is_string() ? value : Json(nullptr);
        }
      } else if (member_ == Member::settings) {
        // If "settings" occurs twice the last one counts, so a value taken from the earlier one is
        // dropped. The description is reset below for the same reason.
        summary_.erase("localOnly");
      } else if (member_ == Member::context) {
        summary_["description"] = nullptr;
      }
    } else if (depth_ == 2) {
      if (within_ == Member::transcripts || within_ == Member::narratives) {
        if (within_is_array_) {
          // The count is a number here: within_is_array_ is set only after the array's own start
          // has put 0 there.
          auto& count = summary_[field_of(within_)];
          count = count.get<std::int64_t>() + 1;
        }
      } else if (within_ == Member::settings && within_is_object_ && inner_ == Inner::local_only) {
        // Kept whatever its type; a container arrives as an empty object or array, without its
        // contents.
        summary_["localOnly"] = value;
      } else if (within_ == Member::context && within_is_object_ && inner_ == Inner::description) {
        summary_["description"] = value.is_string() ? first_line(value) : Json(nullptr);
      }
    }
  }

  bool scalar(const Json& value) {
    begin(value);
    return true;
  }

  bool open(const Json& empty) {
    // Must come before the changes below, which describe the inside of the container.
    begin(empty);
    if (depth_ == 1) {
      within_ = member_;
      within_is_object_ = empty.is_object();
      within_is_array_ = empty.is_array();
    }
    ++depth_;
    // Forgets the key matched in an earlier member, so it can't be applied to this one.
    if (depth_ == 2) inner_ = Inner::other;
    return true;
  }

  // A container below the members' own members: only its depth counts.
  bool deeper() { return enter_json_container(depth_, kJsonMaxDepth, error_); }

  bool close() {
    --depth_;
    // Back among the top object's members, so no member is open any more.
    if (depth_ == 1) within_ = Member::other;
    return true;
  }

  Json summary_ = Json::object();
  // The number of containers now open: 1 inside the top value, 2 inside one of its members.
  std::size_t depth_ = 0;
  bool top_is_object_ = false;
  // member_ is the latest top-level key, while within_ is the member whose container is open.
  Member member_ = Member::other;
  Member within_ = Member::other;
  bool within_is_object_ = false;
  bool within_is_array_ = false;
  Inner inner_ = Inner::other;
  std::string error_;
};

}  // namespace

Result<std::optional<Json>> summarize_project(const ReadChunk& next) {
  Cursor cursor(next);
  SummarySax sax;
  const bool parsed = Json::sax_parse(ByteIterator(cursor), ByteIterator(), &sax);
  // The parser stops at the first syntax error, but a failed read or invalid text further on must
  // still be found.
  cursor.drain();
  if (!cursor.read_error().empty()) return fail(cursor.read_error());
  if (cursor.not_utf8()) return fail(std::string(kSummaryNotUtf8));
  // Tested before the parse result, because blank text is not valid JSON and would be reported as
  // an error.
  if (cursor.blank()) return std::optional<Json>();
  if (!parsed) {
    const std::string why = sax.error().empty() ? "unexpected end of input" : sax.error();
    return fail(std::string(kSummaryNotJsonPrefix) + lossy_utf8(why));
  }
  // Valid JSON such as [1] or 5 gets this far and is refused here.
  if (!sax.top_is_object()) return fail(std::string(kSummaryNotAProject));
  return std::optional<Json>(sax.take());
}

Result<std::optional<Json>> summarize_project_text(std::string_view text) {
  bool given = false;
  return summarize_project([&]() -> Result<std::string_view> {
    // The whole text goes out as one piece on the first call; the empty piece on the second tells
    // the cursor that the input is over.
    if (given) return std::string_view();
    given = true;
    return text;
  });
}

}  // namespace tessaro
