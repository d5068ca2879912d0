#include "net/url.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include "base/json.hpp"

namespace tessaro {
namespace {

Json load_url_cases() {
  std::ifstream in(std::string(TESSARO_FIXTURES) + "/url/urltestdata.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

// Parses `input` against `base` the way `new URL(input, base)` does: a base that is not a URL
// makes the whole call fail.
std::optional<Url> parse_with_base(const std::string& input, const Json& base) {
  if (base.is_null()) return parse_url(input);
  const auto parsed_base = parse_url(base.get<std::string>());
  if (!parsed_base) return std::nullopt;
  return parse_url(input, &*parsed_base);
}

// Every case of the web-platform-tests URL data: failures must fail, every other case must
// show the same components through the getters a browser exposes.
TEST(UrlParser, MatchesEveryWebPlatformTestCase) {
  const Json cases = load_url_cases();
  ASSERT_TRUE(cases.is_array());
  int checked = 0;
  int passed = 0;
  for (const Json& test : cases) {
    if (!test.is_object()) continue;  // section comments
    ++checked;
    const std::string input = test.at("input").get<std::string>();
    SCOPED_TRACE("input: " + input + "  base: " + test.at("base").dump());
    const auto url = parse_with_base(input, test.at("base"));
    if (test.value("failure", false)) {
      EXPECT_FALSE(url.has_value()) << "parsed as " << (url ? serialize(*url) : "");
      if (!url) ++passed;
      continue;
    }
    EXPECT_TRUE(url.has_value());
    if (!url) continue;
    const std::pair<const char*, std::string> shown[] = {
        {"href", url_api::href(*url)},         {"protocol", url_api::protocol(*url)},
        {"username", url_api::username(*url)}, {"password", url_api::password(*url)},
        {"host", url_api::host(*url)},         {"hostname", url_api::hostname(*url)},
        {"port", url_api::port(*url)},         {"pathname", url_api::pathname(*url)},
        {"search", url_api::search(*url)},     {"hash", url_api::hash(*url)},
        {"origin", url_api::origin(*url)},
    };
    bool same = true;
    for (const auto& [name, actual] : shown) {
      if (!test.contains(name)) continue;  // origin is only given for some cases
      const std::string expected = test.at(name).get<std::string>();
      EXPECT_EQ(actual, expected) << name;
      same = same && actual == expected;
    }
    // The serialization is what gets sent, so it must read back as the same URL.
    const auto reparsed = parse_url(serialize(*url));
    EXPECT_TRUE(reparsed.has_value() && *reparsed == *url) << "unstable: " << serialize(*url);
    if (same && reparsed && *reparsed == *url) ++passed;
  }
  EXPECT_GT(checked, 800);
  std::cout << "[url] web-platform-tests cases: " << passed << " of " << checked << " pass\n";
}

struct HostCase {
  const char* input;
  const char* scheme;  // empty: the input must be refused
  const char* host;    // serialized host; nullptr: no host
  const char* href;
};

// The shapes of address our own checks meet: a lookalike suffix stays part of the host, letter
// case is folded, userinfo and backslashes do not move the host, tabs and newlines vanish, the
// default port disappears, and non-ASCII names become their punycode form.
TEST(UrlParser, HostsThatAddressChecksRelyOn) {
  const HostCase cases[] = {
      {"https://cdn.assemblyai.com.evil.com/x", "https", "cdn.assemblyai.com.evil.com",
       "https://cdn.assemblyai.com.evil.com/x"},
      {"https://CDN.AssemblyAI.com/x", "https", "cdn.assemblyai.com",
       "https://cdn.assemblyai.com/x"},
      {"https://cdn.assemblyai.com@evil.com/", "https", "evil.com",
       "https://cdn.assemblyai.com@evil.com/"},
      {"https://a@b/", "https", "b", "https://a@b/"},
      {"https://evil.com\\@cdn.assemblyai.com/", "https", "evil.com",
       "https://evil.com/@cdn.assemblyai.com/"},
      {"https:\\\\host\\path", "https", "host", "https://host/path"},
      {"https://ho\tst/pa\nth\r", "https", "host", "https://host/path"},
      {"  https://host/ \n", "https", "host", "https://host/"},
      {"https://host:443/", "https", "host", "https://host/"},
      {"https://host:0443/", "https", "host", "https://host/"},
      {"https://host:80/", "https", "host", "https://host:80/"},
      {"https:host/x", "https", "host", "https://host/x"},
      {"https:///host/x", "https", "host", "https://host/x"},
      {"HTTPS://host/", "https", "host", "https://host/"},
      {"https://host./", "https", "host.", "https://host./"},
      {"https://%63dn.assemblyai.com/", "https", "cdn.assemblyai.com",
       "https://cdn.assemblyai.com/"},
      {"https://ｃｄｎ.assemblyai.com/", "https", "cdn.assemblyai.com",
       "https://cdn.assemblyai.com/"},
      {"https://bücher.example/", "https", "xn--bcher-kva.example",
       "https://xn--bcher-kva.example/"},
      {"https://0x7f.1/", "https", "127.0.0.1", "https://127.0.0.1/"},
      {"https://[::1]:8443/", "https", "[::1]", "https://[::1]:8443/"},
      {"http://host/", "http", "host", "http://host/"},
      {"not a url", "", nullptr, ""},
      {"https://", "", nullptr, ""},
      {"https://host:65536/", "", nullptr, ""},
      {"https://ho st/", "", nullptr, ""},
      {"https://host%2F.evil/", "", nullptr, ""},
      {"https://256.256.256.256/", "", nullptr, ""},
      {"https://XN--Abc.example/", "https", "xn--abc.example", "https://xn--abc.example/"},
      {"mailto:someone@cdn.assemblyai.com", "mailto", nullptr, "mailto:someone@cdn.assemblyai.com"},
      {"file:///etc/passwd", "file", "", "file:///etc/passwd"},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = parse_url(c.input);
    if (std::string(c.scheme).empty()) {
      EXPECT_FALSE(url.has_value());
      continue;
    }
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme, c.scheme);
    if (c.host == nullptr) {
      EXPECT_FALSE(url->host.has_value());
    } else {
      EXPECT_EQ(url->host, std::optional<std::string>(c.host));
    }
    EXPECT_EQ(serialize(*url), c.href);
  }
}

TEST(UrlParser, InvalidUtf8CountsAsReplacementCharacter) {
  const auto url = parse_url("https://host/\xFF\xC3");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(serialize(*url), "https://host/%EF%BF%BD%EF%BF%BD");
  EXPECT_FALSE(parse_url("https://ho\xFFst/").has_value());
}

TEST(UrlParser, EmbeddedNulIsPartOfTheInput) {
  using namespace std::string_view_literals;
  EXPECT_FALSE(parse_url("https://host\0.evil/"sv).has_value());
  const auto url = parse_url("https://host/a\0b"sv);
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(serialize(*url), "https://host/a%00b");
}

}  // namespace
}  // namespace tessaro
