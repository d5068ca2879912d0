/*
 * Parses URL text into a `Url`, optionally against a base, and writes it back whole or in the
 * parts `url_api` offers. `parse_url` cleans the input and hands it to `run_parser`, a byte-driven
 * state machine that fills one `Url` and gives up with nullopt at the first fatal error. Hosts go
 * through `parse_host`, which yields a normalised domain, IPv4 or IPv6 text. Components are stored
 * already percent-encoded, so `serialize` and the getters only join strings. The one object that
 * outlives a call is the ICU handle in `uts46_to_ascii`.
 */
#include "net/url.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <memory>

#include "base/utf8.hpp"

namespace tessaro {
namespace {

// End-of-input mark for the `at` lambdas. They return bytes as 0 to 255, so -1 cannot collide with
// input. Cast to unsigned char it would become 0xFF, which is why states rule it out before they
// store or encode `c`.
constexpr int kEof = -1;

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// Needs a character that `is_hex` accepted; other input gives a meaningless number. For example
// 'B' is lowered to 'b', and 'b' - 'a' + 10 is 11.
int hex_value(int c) {
  if (is_digit(c)) return c - '0';
  return to_lower(static_cast<char>(c)) - 'a' + 10;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_lower(c);
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

// ---- percent-encoding -----------------------------------------------------------------------

using EncodeSet = std::array<bool, 256>;

constexpr EncodeSet make_set(const EncodeSet& base, std::string_view extra) {
  EncodeSet set = base;
  for (char c : extra) set[static_cast<unsigned char>(c)] = true;
  return set;
}

constexpr EncodeSet make_c0_set() {
  EncodeSet set{};
  for (int b = 0; b < 256; ++b) set[b] = b < 0x20 || b > 0x7E;
  return set;
}

// Each set below grows from an earlier one. None contains '%', so escapes already in the input
// pass through unchanged and encoding an encoded component again does not double its percent
// signs.
constexpr EncodeSet kC0ControlSet = make_c0_set();
constexpr EncodeSet kFragmentSet = make_set(kC0ControlSet, " \"<>`");
constexpr EncodeSet kQuerySet = make_set(kC0ControlSet, " \"#<>");
// Selected in the Query state for special schemes: an apostrophe in an http query becomes %27,
// while in a query of another scheme it stays as written.
constexpr EncodeSet kSpecialQuerySet = make_set(kQuerySet, "'");
constexpr EncodeSet kPathSet = make_set(kQuerySet, "?^`{}");
// User names and passwords also escape the delimiters '/', ':' and '@', so a stored credential
// cannot be mistaken for the end of its field when `serialize` joins the parts.
constexpr EncodeSet kUserinfoSet = make_set(kPathSet, "/:;=@[\\]|");

// Every set holds all non-ASCII code points, so encoding byte by byte equals encoding the
// UTF-8 form of each code point.
void append_encoded(std::string& out, unsigned char b, const EncodeSet& set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The high four bits give the first digit and the low four the second: a space, 0x20, becomes
  // "%20".
  if (set[b]) {
    out.push_back('%');
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  } else {
    out.push_back(static_cast<char>(b));
  }
}

std::string encode(std::string_view in, const EncodeSet& set) {
  std::string out;
  out.reserve(in.size());
  for (char c : in) append_encoded(out, static_cast<unsigned char>(c), set);
  return out;
}

// A '%' without two hex digits after it is copied as it stands, so "a%zz" comes out unchanged. The
// result is raw bytes and may not be valid UTF-8, hence the `lossy_utf8` around it in
// `parse_host`.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size() && is_hex(in[i + 1]) && is_hex(in[i + 2])) {
      out.push_back(static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2])));
      i += 2;
    } else {
      out.push_back(in[i]);
    }
  }
  return out;
}

// ---- hosts ----------------------------------------------------------------------------------

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Stricter than the host check because it runs on a domain after decoding and mapping. A '%' still
// present there refuses the domain, whereas an opaque host may keep its escapes.
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Returns at least one part, even for empty input, so callers may use `back()` directly. Empty
// parts are kept: "a..b" gives "a", "" and "b". The views point into the argument and must not
// outlive it.
std::vector<std::string_view> split_on_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

// Large enough that any value above it is refused, small enough never to overflow.
constexpr std::uint64_t kIpv4NumberCap = std::uint64_t{1} << 40;

// Reads one dotted part in the radix its prefix selects: "0x1f" is 31, "010" is 8 and "10" is 10.
// A digit outside the radix gives nullopt, so "08" is refused.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view in) {
  if (in.empty()) return std::nullopt;
  int radix = 10;
  if (in.size() >= 2 && in[0] == '0' && (in[1] == 'x' || in[1] == 'X')) {
    in.remove_prefix(2);
    radix = 16;
  } else if (in.size() >= 2 && in[0] == '0') {
    in.remove_prefix(1);
    radix = 8;
  }
  // Only a prefix was there: "0x" counts as zero. A lone "0" never gets here empty, as it is too
  // short for the octal branch.
  if (in.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : in) {
    int digit;
    if (radix == 16 && is_hex(c)) {
      digit = hex_value(c);
    } else if (radix == 10 && is_digit(c)) {
      digit = c - '0';
    } else if (radix == 8 && c >= '0' && c <= '7') {
      digit = c - '0';
    } else {
      return std::nullopt;
    }
    // Clamping at every step keeps `value` at or below 2^40, so the next product is at most 2^44
    // plus a digit and fits in 64 bits however many digits follow.
    value = std::min(kIpv4NumberCap,
                     value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit));
  }
  return value;
}

// Decides whether a domain must be an IPv4 address. Once this is true a failed `parse_ipv4`
// refuses the host instead of falling back to a name: "foo.1" is rejected, not treated as a
// domain.
bool ends_in_a_number(std::string_view in) {
  std::vector<std::string_view> parts = split_on_dots(in);
  // One trailing dot is ignored, so "1.2.3.4." is still judged by its "4".
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // Tested apart from `parse_ipv4_number`, because "09" is all digits yet invalid octal. It has to
  // count as a number here so that the host is refused later.
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit)) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view in) {
  std::vector<std::string_view> parts = split_on_dots(in);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const auto n = parse_ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last part has 5 - n bytes to fill: with four parts the limit is 2^8, with two 2^24, with
  // one 2^32. The cap of 2^40 lies above all of these, so a clamped number is refused here.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t ipv4 = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    ipv4 += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(ipv4);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xFF);
    if (i != 0) out.push_back('.');
  }
  return out;
}

using Ipv6 = std::array<std::uint16_t, 8>;

// Takes the text between the brackets and fills the eight pieces from the left. `compress`
// remembers the index just after the "::", and the pieces read after it are moved to the right end
// once the input is used up.
std::optional<Ipv6> parse_ipv6(std::string_view in) {
  Ipv6 address{};
  int piece_index = 0;
  std::optional<int> compress;
  std::size_t p = 0;
  const std::size_t n = in.size();
  auto at = [&](std::size_t i) -> int { return i < n ? static_cast<unsigned char>(in[i]) : kEof; };
  // A leading colon is valid only as part of "::". Counting a piece for it makes the gap stand for
  // at least one zero piece.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (at(p) != kEof) {
    if (piece_index == 8) return std::nullopt;
    if (at(p) == ':') {
      // A second "::" would leave the length of each gap ambiguous.
      if (compress) return std::nullopt;
      ++p;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && is_hex(at(p))) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read as hex belong to a dotted IPv4 tail, so the pointer goes back to read
      // them again as decimal. The tail fills two pieces, hence the limit of 6 on the starting
      // index.
      p -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != kEof) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (!is_digit(at(p))) return std::nullopt;
        while (is_digit(at(p))) {
          const auto number = static_cast<unsigned>(at(p) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            *ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (at(p) == ':') {
      ++p;
      // A single colon must be followed by something: "1:" fails, while in "1::" the second colon
      // is still there and the next round handles it.
      if (at(p) == kEof) return std::nullopt;
    } else if (at(p) != kEof) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Moves the pieces after the gap to the end, last one first, and the zeros they displace fill
    // the gap. For "1::2", `compress` is 2 and `piece_index` 3, so one swap exchanges pieces 2 and
    // 7, giving 1, six zeros and 2.
    int swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<int> compress;
  // Starting at 1 keeps a lone zero piece written as "0", and the strict comparison below lets the
  // first of two equally long runs win.
  int best_length = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_length = j - i;
      compress = i;
    }
    i = j;
  }
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // Elsewhere than at the start, the previous piece has already written one colon, so one more
      // completes the "::". `ignore0` then skips the rest of the zero run.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    char buf[8];
    const auto r = std::to_chars(buf, buf + sizeof buf, address[i], 16);
    out.append(buf, r.ptr);
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

// Lets `std::unique_ptr` release the ICU handle through the library's own close function.
struct UidnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// UTS #46 ToASCII with the settings the URL standard asks for: CheckHyphens, VerifyDnsLength
// and UseSTD3ASCIIRules off, CheckBidi and CheckJoiners on, nontransitional processing.
std::optional<std::string> uts46_to_ascii(const std::string& domain) {
  // The ICU object is immutable after creation and documented as safe to share between threads.
  static const std::unique_ptr<UIDNA, UidnaCloser> idna = [] {
    // Runs once, on the first non-ASCII domain. A failure is stored as null and not retried, so
    // from then on every call returns nullopt.
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* created =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    return std::unique_ptr<UIDNA, UidnaCloser>(U_SUCCESS(status) ? created : nullptr);
  }();
  if (!idna) return std::nullopt;
  // ICU reports these conditions as bits in `info.errors`. Masking them out is how the hyphen and
  // length checks are turned off; any other bit refuses the domain.
  constexpr std::uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                     UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                     UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  std::string out(std::max<std::size_t>(domain.size() * 4 + 16, 64), '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna.get(), domain.data(), static_cast<int32_t>(domain.size()),
                               out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU reports the length it needs, so the second attempt has a buffer that fits.
      out.assign(static_cast<std::size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    if ((info.errors & ~kIgnored) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

// An all-ASCII domain is only lower-cased: its "xn--" labels are kept as written, not decoded
// and checked, which is what the web-platform-tests data we follow expects ("xn--" alone and
// labels that decode to mapped code points are accepted).
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  std::string result;
  const bool ascii = std::all_of(domain.begin(), domain.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    result = ascii_lower(domain);
  } else {
    auto mapped = uts46_to_ascii(domain);
    if (!mapped) return std::nullopt;
    result = std::move(*mapped);
  }
  // Mapping can remove everything: a host of only soft hyphens (U+00AD) ends up empty, and an
  // empty domain is no host.
  if (result.empty()) return std::nullopt;
  // Must follow decoding and mapping, since both can produce delimiters: "%2F" decodes to '/', and
  // the fullwidth percent sign maps to '%'.
  for (char c : result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;
}

// Used for schemes that are not special. The host is neither decoded nor lower-cased; only control
// and non-ASCII bytes are escaped, and an empty host is accepted.
std::optional<std::string> parse_opaque_host(std::string_view in) {
  for (char c : in) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return encode(in, kC0ControlSet);
}

std::optional<std::string> parse_host(std::string_view in, bool is_opaque) {
  if (!in.empty() && in.front() == '[') {
    if (in.back() != ']' || in.size() < 2) return std::nullopt;
    const auto address = parse_ipv6(in.substr(1, in.size() - 2));
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
  }
  if (is_opaque) return parse_opaque_host(in);
  const std::string domain = lossy_utf8(percent_decode(in));
  const auto ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return std::nullopt;
  if (ends_in_a_number(*ascii_domain)) {
    const auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::nullopt;
    return serialize_ipv4(*address);
  }
  return ascii_domain;
}

// ---- paths ----------------------------------------------------------------------------------

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && s[1] == ':';
}

// The letter must be the whole rest or be followed by a delimiter: "C|/x" qualifies, "C:x" does
// not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool is_single_dot(std::string_view s) { return s == "." || iequals(s, "%2e"); }

// The escaped spellings have to be compared too, because path segments keep their escapes
// undecoded.
bool is_double_dot(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

bool is_special_scheme(std::string_view scheme) {
  return scheme == "ftp" || scheme == "file" || scheme == "http" || scheme == "https" ||
         scheme == "ws" || scheme == "wss";
}

void shorten_path(Url& url) {
  auto& path = std::get<std::vector<std::string>>(url.path);
  if (url.scheme == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) {
    return;
  }
  if (!path.empty()) path.pop_back();
}

std::vector<std::string>& path_list(Url& url) {
  return std::get<std::vector<std::string>>(url.path);
}

// Each segment brings its own leading slash, so an empty list gives "" and a list of one empty
// segment gives "/".
std::string serialize_path(const Url& url) {
  if (const auto* opaque = std::get_if<std::string>(&url.path)) return *opaque;
  std::string out;
  for (const std::string& segment : std::get<std::vector<std::string>>(url.path)) {
    out.push_back('/');
    out += segment;
  }
  return out;
}

// ---- the state machine ----------------------------------------------------------------------

enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// The cast to unsigned matters: where char is signed, UTF-8 bytes above 0x7F are negative and
// would be trimmed as if they were controls.
std::string_view trim_c0_and_space(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

// Expects input that `parse_url` has cleaned. `base` may be null; the states that read it without
// a test are reached only after NoScheme or Scheme has found it present.
std::optional<Url> run_parser(const std::string& in, const Url* base) {
  Url url;
  url.path = std::vector<std::string>{};
  State state = State::SchemeStart;
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  // Stays set across later '@' signs, so everything after the first colon of the userinfo goes to
  // the password.
  bool password_token_seen = false;
  const auto n = static_cast<std::ptrdiff_t>(in.size());
  std::ptrdiff_t p = 0;

  auto at = [&](std::ptrdiff_t i) -> int {
    return i >= 0 && i < n ? static_cast<unsigned char>(in[static_cast<std::size_t>(i)]) : kEof;
  };
  // What follows the current byte, for looking ahead; `from_pointer` includes the current byte.
  auto remaining = [&]() -> std::string_view {
    return p + 1 <= n ? std::string_view(in).substr(static_cast<std::size_t>(p + 1))
                      : std::string_view();
  };
  auto from_pointer = [&]() -> std::string_view {
    return p <= n ? std::string_view(in).substr(static_cast<std::size_t>(p)) : std::string_view();
  };

  // Each round handles one byte and then advances, so `--p` in a state means that the next state
  // sees the same byte again. The end of input is delivered as a round of its own.
  for (;; ++p) {
    const int c = at(p);
    // Taken before the state runs. States that set `url.scheme` and need the answer in the same
    // round call `is_special()` again.
    const bool special = url.is_special();
    switch (state) {
      case State::SchemeStart:
        if (is_alpha(c)) {
          buffer.push_back(to_lower(static_cast<char>(c)));
          state = State::Scheme;
        } else {
          state = State::NoScheme;
          --p;
        }
        break;

      case State::Scheme:
        if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(to_lower(static_cast<char>(c)));
        } else if (c == ':') {
          url.scheme = std::move(buffer);
          buffer.clear();
          if (url.scheme == "file") {
            state = State::File;
          } else if (url.is_special() && base && base->scheme == url.scheme) {
            state = State::SpecialRelativeOrAuthority;
          } else if (url.is_special()) {
            state = State::SpecialAuthoritySlashes;
          } else if (!remaining().empty() && remaining().front() == '/') {
            state = State::PathOrAuthority;
            ++p;
          } else {
            url.path = std::string();
            state = State::OpaquePath;
          }
        } else {
          buffer.clear();
          state = State::NoScheme;
          // It was no scheme after all, as with the '/' in "a/b". Since the loop adds one, -1
          // restarts at the first byte and the whole input is read as a relative reference.
          p = -1;
        }
        break;

      case State::NoScheme:
        // A base with an opaque path has no segments to resolve against, so only a fragment can be
        // added to it.
        if (!base || (base->has_opaque_path() && c != '#')) return std::nullopt;
        if (base->has_opaque_path() && c == '#') {
          url.scheme = base->scheme;
          url.path = base->path;
          url.query = base->query;
          url.fragment = std::string();
          state = State::Fragment;
        } else if (base->scheme != "file") {
          state = State::Relative;
          --p;
        } else {
          state = State::File;
          --p;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p;
        } else {
          state = State::Relative;
          --p;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          state = State::Path;
          --p;
        }
        break;

      case State::Relative:
        url.scheme = base->scheme;
        if (c == '/') {
          state = State::RelativeSlash;
        } else if (url.is_special() && c == '\\') {
          state = State::RelativeSlash;
        } else {
          // Starts as a copy of the base, and the next byte decides what is replaced. An empty
          // reference keeps path and query; "?x" replaces the query; anything else also drops the
          // last path segment, so "c" against "/a/b?q" gives "/a/c".
          url.username = base->username;
          url.password = base->password;
          url.host = base->host;
          url.port = base->port;
          url.path = base->path;
          url.query = base->query;
          if (c == '?') {
            url.query = std::string();
            state = State::Query;
          } else if (c == '#') {
            url.fragment = std::string();
            state = State::Fragment;
          } else if (c != kEof) {
            url.query.reset();
            shorten_path(url);
            state = State::Path;
            --p;
          }
        }
        break;

      case State::RelativeSlash:
        if (special && (c == '/' || c == '\\')) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::Authority;
        } else {
          url.username = base->username;
          url.password = base->password;
          url.host = base->host;
          url.port = base->port;
          state = State::Path;
          --p;
        }
        break;

      case State::SpecialAuthoritySlashes:
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p;
        } else {
          state = State::SpecialAuthorityIgnoreSlashes;
          --p;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --p;
        }
        break;

      case State::Authority:
        if (c == '@') {
          // The standard prepends "%40" to the buffer; appending it to the current field is the
          // same and keeps a long run of "@" linear.
          if (at_sign_seen) (password_token_seen ? url.password : url.username) += "%40";
          at_sign_seen = true;
          for (char b : buffer) {
            // Only the first colon separates name and password; later ones are data and are
            // encoded as %3A.
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? url.password : url.username,
                           static_cast<unsigned char>(b), kUserinfoSet);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (at_sign_seen && buffer.empty()) return std::nullopt;
          // The buffered bytes turned out to be the host and port. The pointer returns to one
          // before their start, and the loop's increment lands on their first byte, which Host
          // reads again.
          p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Host:
        // Colons inside brackets are part of an IPv6 address and do not start a port.
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return std::nullopt;
          auto host = parse_host(buffer, !special);
          if (!host) return std::nullopt;
          url.host = std::move(*host);
          buffer.clear();
          state = State::Port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --p;
          // Special schemes need a host. The others may have an empty one, which is stored as an
          // empty string and not as nullopt.
          if (special && buffer.empty()) return std::nullopt;
          auto host = parse_host(buffer, !special);
          if (!host) return std::nullopt;
          url.host = std::move(*host);
          buffer.clear();
          state = State::PathStart;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Port:
        if (is_digit(c)) {
          buffer.push_back(static_cast<char>(c));
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              // Checked after every digit, so `port` is at most 65535 before the next one and
              // cannot overflow.
              if (port > 65535) return std::nullopt;
            }
            if (default_port(url.scheme) == port) {
              url.port.reset();
            } else {
              url.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::PathStart;
          --p;
        } else {
          return std::nullopt;
        }
        break;

      case State::File:
        url.scheme = "file";
        url.host = std::string();
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else if (base && base->scheme == "file") {
          url.host = base->host;
          url.path = base->path;
          url.query = base->query;
          if (c == '?') {
            url.query = std::string();
            state = State::Query;
          } else if (c == '#') {
            url.fragment = std::string();
            state = State::Fragment;
          } else if (c != kEof) {
            url.query.reset();
            // A reference that starts with its own drive letter replaces the whole base path
            // instead of being appended to it.
            if (!starts_with_windows_drive_letter(from_pointer())) {
              shorten_path(url);
            } else {
              path_list(url).clear();
            }
            state = State::Path;
            --p;
          }
        } else {
          state = State::Path;
          --p;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          if (base && base->scheme == "file") {
            url.host = base->host;
            const auto* base_path = std::get_if<std::vector<std::string>>(&base->path);
            if (!starts_with_windows_drive_letter(from_pointer()) && base_path &&
                !base_path->empty() && is_normalized_windows_drive_letter((*base_path)[0])) {
              path_list(url).push_back((*base_path)[0]);
            }
          }
          state = State::Path;
          --p;
        }
        break;

      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p;
          if (is_windows_drive_letter(buffer)) {
            // The drive letter stays in the buffer and becomes the first path segment.
            state = State::Path;
          } else if (buffer.empty()) {
            url.host = std::string();
            state = State::PathStart;
          } else {
            auto host = parse_host(buffer, !special);
            if (!host) return std::nullopt;
            // For file URLs "localhost" means the same as no host, so both are stored as an empty
            // one.
            if (*host == "localhost") host->clear();
            url.host = std::move(*host);
            buffer.clear();
            state = State::PathStart;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::PathStart:
        if (special) {
          state = State::Path;
          if (c != '/' && c != '\\') --p;
        } else if (c == '?') {
          url.query = std::string();
          state = State::Query;
        } else if (c == '#') {
          url.fragment = std::string();
          state = State::Fragment;
        } else if (c != kEof) {
          state = State::Path;
          if (c != '/') --p;
        }
        break;

      case State::Path:
        if (c == kEof || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
          const bool slash = c == '/' || (special && c == '\\');
          auto& path = path_list(url);
          if (is_double_dot(buffer)) {
            shorten_path(url);
            // Without a slash after it, a final ".." or "." leaves an empty segment, so the
            // trailing slash survives: "/a/b/.." becomes "/a/".
            if (!slash) path.emplace_back();
          } else if (is_single_dot(buffer) && !slash) {
            path.emplace_back();
          } else if (!is_single_dot(buffer)) {
            if (url.scheme == "file" && path.empty() && is_windows_drive_letter(buffer)) {
              // Stores the drive in its normal form, "C|" as "C:", which `shorten_path` relies on
              // to recognise it.
              buffer[1] = ':';
            }
            path.push_back(std::move(buffer));
          }
          // Needed after the move above, which leaves the string in an unspecified state.
          buffer.clear();
          if (c == '?') {
            url.query = std::string();
            state = State::Query;
          } else if (c == '#') {
            url.fragment = std::string();
            state = State::Fragment;
          }
        } else {
          // The buffer holds the encoded segment. As '%' is not encoded, "%2e" arrives intact for
          // the dot tests.
          append_encoded(buffer, static_cast<unsigned char>(c), kPathSet);
        }
        break;

      case State::OpaquePath: {
        auto& path = std::get<std::string>(url.path);
        if (c == '?') {
          url.query = std::string();
          state = State::Query;
        } else if (c == '#') {
          url.fragment = std::string();
          state = State::Fragment;
        } else if (c == ' ') {
          // A space just before "?" or "#" is encoded so that it survives a round trip.
          const std::string_view rest = remaining();
          path += (!rest.empty() && (rest.front() == '?' || rest.front() == '#')) ? "%20" : " ";
        } else if (c != kEof) {
          append_encoded(path, static_cast<unsigned char>(c), kC0ControlSet);
        }
        break;
      }

      case State::Query:
        if (c == '#' || c == kEof) {
          // `url.query` is set to an empty string by the state that leads here, so the dereference
          // has a value and a bare "?" remains as a present but empty query.
          url.query->append(encode(buffer, special ? kSpecialQuerySet : kQuerySet));
          buffer.clear();
          if (c == '#') {
            url.fragment = std::string();
            state = State::Fragment;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Fragment:
        if (c != kEof) append_encoded(*url.fragment, static_cast<unsigned char>(c), kFragmentSet);
        break;
    }
    // A state that stepped back at the end leaves `p` at n - 1, so the loop goes on and gives the
    // end mark to the next state too.
    if (p >= n) break;
  }
  return url;
}

}  // namespace

bool Url::is_special() const { return is_special_scheme(scheme); }

// Returns nullopt for "file" and for schemes that are not special.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::optional<Url> parse_url(std::string_view input, const Url* base) {
  std::string cleaned;
  const std::string_view trimmed = trim_c0_and_space(input);
  cleaned.reserve(trimmed.size());
  for (char c : trimmed) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
  }
  return run_parser(lossy_utf8(cleaned), base);
}

std::string serialize(const Url& url) {
  std::string out = url.scheme + ":";
  if (url.host) {
    out += "//";
    if (!url.username.empty() || !url.password.empty()) {
      out += url.username;
      if (!url.password.empty()) out += ":" + url.password;
      out.push_back('@');
    }
    out += *url.host;
    if (url.port) out += ":" + std::to_string(*url.port);
  }
  const auto* list = std::get_if<std::vector<std::string>>(&url.path);
  // Without a host, a path whose first segment is empty would begin with "//" and be read back as
  // an authority. The "/." in front prevents that and disappears when the text is parsed again.
  if (!url.host && list && list->size() > 1 && (*list)[0].empty()) out += "/.";
  out += serialize_path(url);
  if (url.query) out += "?" + *url.query;
  if (url.fragment) out += "#" + *url.fragment;
  return out;
}

namespace url_api {

std::string href(const Url& url) { return serialize(url); }
std::string protocol(const Url& url) { return url.scheme + ":"; }
std::string username(const Url& url) { return url.username; }
std::string password(const Url& url) { return url.password; }

std::string host(const Url& url) {
  if (!url.host) return "";
  if (!url.port) return *url.host;
  return *url.host + ":" + std::to_string(*url.port);
}

std::string hostname(const Url& url) { return url.host.value_or(""); }
std::string port(const Url& url) { return url.port ? std::to_string(*url.port) : ""; }
std::string pathname(const Url& url) { return serialize_path(url); }

// An empty query gives "" here, although `serialize` still writes its "?"; `hash` treats an empty
// fragment the same way.
std::string search(const Url& url) {
  return url.query && !url.query->empty() ? "?" + *url.query : "";
}

std::string hash(const Url& url) {
  return url.fragment && !url.fragment->empty() ? "#" + *url.fragment : "";
}

std::string origin(const Url& url) {
  if (url.scheme == "blob") {
    const auto inner = parse_url(serialize_path(url));
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return origin(*inner);
    return "null";
  }
  if (url.scheme == "ftp" || url.scheme == "http" || url.scheme == "https" || url.scheme == "ws" ||
      url.scheme == "wss") {
    return url.scheme + "://" + host(url);
  }
  return "null";
}

}  // namespace url_api

}  // namespace tessaro
