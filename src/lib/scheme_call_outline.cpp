/*
 * Finds where a project's JSON text can be split without building any values from it. A single
 * cursor moves forward through the text: `outline` walks the top-level object, hands the
 * "transcripts" value to `array_outline`, and sends every other value through the recursive
 * `value` and `container`. A false from any step gives up the whole outline, so offsets recorded
 * before a later syntax error are never returned. `accepts_token` and `outline_header` handle the
 * header text on either side of the scan.
 */
#include "lib/scheme_call_outline.hpp"

#include <cstdint>
#include <set>

namespace tessaro {
namespace {

// Deeper texts get no outline (the page then parses them whole, as before); a project is a few
// levels deep, and the bound keeps the scan's own stack small whatever a file holds.
constexpr int kMaxDepth = 512;

bool is_hex(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Needs a character that `is_hex` accepted. Setting bit 0x20 folds upper case to lower: 'F' (0x46)
// becomes 'f' (0x66), which gives 15.
unsigned hex_value(unsigned char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// One pass over the text that checks its grammar as the page's JSON.parse does and counts
// UTF-16 code units only up to the offsets it records.
class Scanner {
 public:
  // The scanner keeps pointers into `text`, so the text must outlive it. Bytes are read as
  // unsigned so that those from 0x80 up compare correctly in the range tests.
  explicit Scanner(std::string_view text)
      : p_(reinterpret_cast<const unsigned char*>(text.data())),
        begin_(p_),
        end_(p_ + text.size()) {}

  std::optional<std::vector<std::size_t>> outline(std::size_t piece_bytes) {
    skip_ws();
    if (!take('{')) return std::nullopt;
    std::set<std::u16string> keys;
    bool found = false;
    skip_ws();
    if (!take('}')) {
      for (;;) {
        skip_ws();
        std::u16string key;
        if (!string(&key)) return std::nullopt;
        if (!keys.insert(key).second) return std::nullopt;
        skip_ws();
        if (!take(':')) return std::nullopt;
        skip_ws();
        if (key == u"transcripts") {
          if (!array_outline(piece_bytes)) return std::nullopt;
          found = true;
        } else if (!value(1)) {
          return std::nullopt;
        }
        skip_ws();
        if (take(',')) continue;
        if (take('}')) break;
        return std::nullopt;
      }
    }
    skip_ws();
    // Anything but whitespace after the closing brace refuses the text.
    if (p_ != end_ || !found) return std::nullopt;
    // Moves the offsets out, so a scanner serves one call.
    return std::move(bounds_);
  }

 private:
  const unsigned char* p_;
  const unsigned char* begin_;
  const unsigned char* end_;
  // Where the counting stopped. It only moves forward, so `record` must be called with positions
  // in ascending order, and all the calls together pass over the text once.
  const unsigned char* counted_ = begin_;
  std::size_t units_ = 0;
  std::vector<std::size_t> bounds_;

  bool at(unsigned char c) const { return p_ != end_ && *p_ == c; }
  bool take(unsigned char c) {
    if (!at(c)) return false;
    ++p_;
    return true;
  }
  void skip_ws() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // Every byte but a continuation byte starts one code unit; a four-byte character is two.
  void record(const unsigned char* at) {
    for (; counted_ != at; ++counted_) {
      const unsigned char b = *counted_;
      units_ += ((b & 0xC0) != 0x80 ? 1 : 0) + (b >= 0xF0 ? 1 : 0);
    }
    bounds_.push_back(units_);
  }

  bool array_outline(std::size_t piece_bytes) {
    if (!take('[')) return false;
    // For {"transcripts":[1,2]} and a piece size of 1 the offsets are 16, 17 and 19. An empty
    // array still gives two, its start and its end.
    record(p_);
    skip_ws();
    if (!at(']')) {
      const unsigned char* piece = p_;
      for (;;) {
        if (!value(2)) return false;
        skip_ws();
        if (at(',')) {
          // The size is in bytes although the offsets are in code units. It is tested only between
          // elements, so a large element makes its piece longer than `piece_bytes` rather than
          // being cut.
          if (static_cast<std::size_t>(p_ - piece) >= piece_bytes) {
            record(p_);
            piece = p_;
          }
          ++p_;
          skip_ws();
          continue;
        }
        if (at(']')) break;
        return false;
      }
    }
    record(p_);
    ++p_;
    return true;
  }

  bool value(int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return container(depth, '}', true);
      case '[':
        return container(depth, ']', false);
      case '"':
        return string(nullptr);
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        // Any other byte ends up here and is refused for lack of a digit. That also catches the
        // trailing comma in "[1,]", where a value is expected at the "]".
        return number();
    }
  }

  bool container(int depth, unsigned char close, bool members) {
    if (depth >= kMaxDepth) return false;
    ++p_;
    skip_ws();
    if (take(close)) return true;
    for (;;) {
      skip_ws();
      if (members) {
        if (!string(nullptr)) return false;
        skip_ws();
        if (!take(':')) return false;
        skip_ws();
      }
      if (!value(depth + 1)) return false;
      skip_ws();
      if (take(',')) continue;
      return take(close);
    }
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size()) return false;
    if (std::string_view(reinterpret_cast<const char*>(p_), word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool digits() {
    if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return true;
  }

  bool number() {
    take('-');
    // After a leading zero the digits stop, so in "01" the "1" is left for the caller, which
    // expects a comma or a closing bracket and refuses it.
    if (take('0')) {
      // No leading zeros: "01" is not a number.
    } else if (!digits()) {
      return false;
    }
    if (take('.') && !digits()) return false;
    if (at('e') || at('E')) {
      ++p_;
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }

  // A string; its value in UTF-16 code units into `decoded` when asked (the top-level keys,
  // compared as the page would compare them).
  bool string(std::u16string* decoded) {
    if (!take('"')) return false;
    for (;;) {
      if (p_ == end_) return false;
      const unsigned char c = *p_;
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') {
        if (decoded) {
          decode_utf8(decoded);
        } else {
          // Stepping bytewise is enough here, because no byte of a multi-byte UTF-8 character can
          // equal a quote or a backslash.
          ++p_;
        }
        continue;
      }
      ++p_;
      if (p_ == end_) return false;
      const unsigned char e = *p_++;
      char16_t unit = 0;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          unit = e;
          break;
        case 'b':
          unit = '\b';
          break;
        case 'f':
          unit = '\f';
          break;
        case 'n':
          unit = '\n';
          break;
        case 'r':
          unit = '\r';
          break;
        case 't':
          unit = '\t';
          break;
        case 'u':
          if (end_ - p_ < 4) return false;
          for (int i = 0; i < 4; ++i) {
            if (!is_hex(p_[i])) return false;
            // Surrogate escapes are kept as single units, unpaired ones too. A pair written as two
            // escapes therefore equals the same character written directly in UTF-8.
            unit = static_cast<char16_t>(unit * 16 + hex_value(p_[i]));
          }
          p_ += 4;
          break;
        default:
          return false;
      }
      if (decoded) decoded->push_back(unit);
    }
  }

  // One character of valid UTF-8 as its code units.
  void decode_utf8(std::u16string* out) {
    const unsigned char lead = *p_;
    int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask keeps the lead byte's payload bits. For C3 A9 it leaves 3, and the loop below makes
    // (3 << 6) | 0x29 = 0xE9.
    std::uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    ++p_;
    for (; extra > 0 && p_ != end_; --extra, ++p_) code = (code << 6) | (*p_ & 0x3F);
    // Characters past 0xFFFF become a surrogate pair: 0x1F600 leaves 0xF600, giving 0xD83D and
    // 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(code));
    }
  }
};

}  // namespace

bool accepts_token(std::string_view accepted, std::string_view token) {
  for (std::size_t start = 0; start <= accepted.size();) {
    std::size_t comma = accepted.find(',', start);
    if (comma == std::string_view::npos) comma = accepted.size();
    std::string_view one = accepted.substr(start, comma - start);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    // The match is exact and case-sensitive, with only spaces trimmed around an entry.
    if (one == token) return true;
    start = comma + 1;
  }
  return false;
}

std::optional<std::vector<std::size_t>> transcripts_outline(std::string_view text,
                                                            std::size_t piece_bytes) {
  return Scanner(text).outline(piece_bytes);
}

std::string outline_header(const std::vector<std::size_t>& outline) {
  std::string out;
  for (std::size_t offset : outline) {
    if (!out.empty()) out.push_back(',');
    out += std::to_string(offset);
  }
  return out;
}

}  // namespace tessaro
