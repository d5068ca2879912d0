// Granted media served in byte ranges, and everything else refused before a byte is read.
#include "lib/media_route.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "../grants/grants_fixture.hpp"

namespace tessaro::testing {
namespace {

// Checks how a query string and a range header become a media answer with a status, a message and
// a descriptor. The fixture grants one 100-byte file read-only; the address is built by
// percent-encoding a path, and the bytes are read back through the answer's own descriptor at its
// offset and length. Refusals are compared by their exact text and must come with descriptor -1,
// so nothing could be streamed from them.
const std::string kDenied =
    "Tessaro can only reach files you have opened or saved from inside it. Use Open or Save to "
    "choose this file and it will work.";
const std::string kOutsideHome = "Access denied: path is outside the home directory";

// Keeps letters, digits and "-_.~" and escapes every other byte, slashes included: '#' is 0x23 and
// becomes "%23". The loop variable is unsigned because a negative char would give a negative index
// into hex.
std::string encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string query(const fs::path& p) { return "path=" + encode(p.string()); }

// The bytes a response would stream.
std::string body(platform::MediaResponse& r) {
  std::string out(r.length, '\0');
  // pread takes the offset itself, so the descriptor's current position plays no part. A short
  // read fails the length check below.
  const ssize_t got = ::pread(r.fd, out.data(), out.size(), static_cast<off_t>(r.offset));
  EXPECT_EQ(got, static_cast<ssize_t>(r.length));
  return out;
}

class MediaRouteTest : public GrantsTest {
 protected:
  void SetUp() override {
    GrantsTest::SetUp();
    open();
    shoot_ = home_ / "Shoot";
    // The spaces and the '#' make every request depend on correct escaping and decoding.
    media_ = shoot_ / "Ana interview #1.mov";
    // The alphabet repeats, so a range cut at the wrong place shows: bytes 10 to 19 are
    // "klmnopqrst" and the last five are "rstuv".
    for (int i = 0; i < 100; ++i) bytes_ += static_cast<char>('a' + i % 26);
    write(media_, bytes_);
    grant_file(media_, /*read_only=*/true);
  }

  fs::path shoot_;
  fs::path media_;
  std::string bytes_;
};

TEST_F(MediaRouteTest, ServesAGrantedFileWholeAndInRanges) {
  auto whole = answer_media(vault(), query(media_), "");
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.content_type, "video/quicktime");
  EXPECT_EQ(whole.size, 100u);
  EXPECT_EQ(body(whole), bytes_);

  // Both ends are included, so 10-19 is ten bytes, not nine.
  auto middle = answer_media(vault(), query(media_), "bytes=10-19");
  EXPECT_EQ(middle.status, 206);
  EXPECT_EQ(middle.offset, 10u);
  EXPECT_EQ(middle.length, 10u);
  EXPECT_EQ(body(middle), bytes_.substr(10, 10));

  auto tail = answer_media(vault(), query(media_), "bytes=-5");
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(body(tail), bytes_.substr(95));

  // The last valid offset is 99, so 100 is the first that cannot be served. The answer still tells
  // the full size.
  auto beyond = answer_media(vault(), query(media_), "bytes=100-");
  EXPECT_EQ(beyond.status, 416);
  EXPECT_EQ(beyond.fd, -1);
  EXPECT_EQ(beyond.size, 100u);
}

TEST_F(MediaRouteTest, RefusesWhatTheGrantsDoNotAllowWithTheirMessages) {
  const fs::path other = shoot_ / "B-roll.mov";
  write(other, "not granted");
  const fs::path outside = root_ / "elsewhere.mov";
  write(outside, "outside home");
  fs::create_directories(home_ / "Links");
  // The folder is granted on purpose: the link in it can then only be refused for where it leads.
  grant_folder(home_ / "Links");
  fs::create_symlink(outside, home_ / "Links" / "escape.mov");
  const fs::path in_app_data = app_data_ / "state" / "access.json";

  struct Case {
    const char* what;
    std::string query;
    int status;
    std::string message;
  };
  // The statuses follow the cause: 400 for an address that cannot be understood, 403 for a file
  // out of reach, 404 for one that does not exist. Gone.mov was never granted either, yet it is
  // reported as missing.
  const Case cases[] = {
      {"a file never picked beside a granted one", query(other), 403, kDenied},
      {"a traversal out of the granted file's folder",
       query(shoot_ / ".." / "Shoot" / "B-roll.mov"), 403, kDenied},
      {"a traversal out of the home folder", query(shoot_.string() + "/../../elsewhere.mov"), 403,
       kOutsideHome},
      {"a link inside a granted tree pointing outside home", query(home_ / "Links" / "escape.mov"),
       403, kOutsideHome},
      {"the grant store itself", query(in_app_data), 403, kDenied},
      {"a granted folder", "path=" + encode((home_ / "Links").string()), 403, kDenied},
      {"a missing file", query(shoot_ / "Gone.mov"), 404,
       "Path validation failed: No such file or directory"},
      {"no path", "", 400, "The media address names no file"},
      {"a second parameter", query(media_) + "&path=" + encode(other.string()), 400,
       "The media address names no file"},
      {"a malformed escape", "path=%2", 400, "The media address names no file"},
      {"a NUL byte", "path=" + encode(media_.string()) + "%00.txt", 400,
       "The media address names no file"},
      {"another parameter name", "file=" + encode(media_.string()), 400,
       "The media address names no file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case also asks for a valid range, which must not turn a refusal into a 206.
    auto answer = answer_media(vault(), c.query, "bytes=0-");
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.message, c.message);
    EXPECT_EQ(answer.fd, -1);
  }
}

TEST_F(MediaRouteTest, ADoubleEncodedPathIsTakenLiterallyAndFound) {
  // "%2F" in the decoded text is a file name character, not a separator.
  const fs::path odd = shoot_ / "50%2F50.wav";
  write(odd, "RIFF");
  grant_file(odd, true);
  // The '%' in the name is itself escaped, so the query carries "50%252F50.wav". Decoding once
  // gives the real name; decoding twice would look for "50/50.wav".
  auto answer = answer_media(vault(), query(odd), "");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.content_type, "audio/wav");
  EXPECT_EQ(body(answer), "RIFF");
}

TEST_F(MediaRouteTest, ARevokedGrantIsRefusedOnTheNextRequest) {
  // The first answer must succeed, or the 403 below would not show that the revocation caused it.
  ASSERT_EQ(answer_media(vault(), query(media_), "").status, 200);
  ASSERT_TRUE(revoke_reachable_path(vault(), media_.string()));
  auto answer = answer_media(vault(), query(media_), "");
  EXPECT_EQ(answer.status, 403);
  EXPECT_EQ(answer.message, kDenied);
}

}  // namespace
}  // namespace tessaro::testing
