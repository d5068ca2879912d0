#include "base/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaro {
namespace {

TEST(Base64, DecodesCanonicalText) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{{"", ""},
                                         {"QQ==", "A"},
                                         {"QUI=", "AB"},
                                         {"QUJD", "ABC"},
                                         {"+/+/", "\xFB\xFF\xBF"},
                                         {"AAEC/w==", std::string("\x00\x01\x02\xFF", 4)}}) {
    auto got = decode_base64_strict(c.in);
    ASSERT_TRUE(got) << c.in << ": " << got.error();
    EXPECT_EQ(*got, c.out) << c.in;
  }
}

TEST(Base64, RefusesEverythingElse) {
  for (const char* bad : {"QR==",      // leftover bits
                          "QUJ=",      // leftover bits in a two-byte group
                          "QQ",        // padding missing
                          "QQ=",       // padding short
                          "QQ===",     // padding long
                          "Q===",      // a single character cannot hold a byte
                          "====",      // padding only
                          "QQ==QUJD",  // padding in the middle
                          "QU I",      // whitespace
                          "QUJ\n",     //
                          "QUJ-",      // URL-safe alphabet
                          "QUJ_",      //
                          "QU=D"}) {
    EXPECT_FALSE(decode_base64_strict(bad)) << bad;
  }
}

TEST(Base64, ErrorNamesTheOffendingSymbol) {
  auto got = decode_base64_strict("QU I");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Invalid symbol 32, offset 2.");
  EXPECT_EQ(decode_base64_strict("QQ").error(), "Invalid input length.");
}

}  // namespace
}  // namespace tessaro
