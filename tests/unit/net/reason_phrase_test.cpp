/*
 * Checks the text made from an HTTP status: the number and its phrase, or the number alone where
 * there is no phrase.
 */
#include "net/reason_phrase.hpp"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(StatusLine, KnownCodesCarryTheirRegisteredPhrase) {
  // The last five rows have no phrase and must come out as the bare number, without a trailing
  // space.
  const std::pair<int, const char*> cases[] = {
      {200, "200 OK"},
      {301, "301 Moved Permanently"},
      {400, "400 Bad Request"},
      {401, "401 Unauthorized"},
      {403, "403 Forbidden"},
      {404, "404 Not Found"},
      {413, "413 Content Too Large"},
      {418, "418 I'm a teapot"},
      {422, "422 Unprocessable Content"},
      {429, "429 Too Many Requests"},
      {500, "500 Internal Server Error"},
      {502, "502 Bad Gateway"},
      {503, "503 Service Unavailable"},
      {529, "529"},
      {306, "306"},
      {599, "599"},
      {0, "0"},
      {-1, "-1"},
  };
  for (const auto& [status, expected] : cases) {
    EXPECT_EQ(status_line(status), expected) << status;
  }
}

TEST(StatusLine, EveryPhraseIsPlainText) {
  for (int status = 0; status < 1000; ++status) {
    const std::string_view phrase = reason_phrase(status);
    // Codes without a phrase are skipped before front and back are called, which are undefined on
    // an empty string_view.
    if (phrase.empty()) continue;
    EXPECT_GE(status, 100);
    EXPECT_LE(status, 599);
    EXPECT_NE(phrase.front(), ' ');
    EXPECT_NE(phrase.back(), ' ');
    EXPECT_EQ(status_line(status), std::to_string(status) + " " + std::string(phrase));
  }
}

}  // namespace
}  // namespace tessaro
