/*
 * Checks strict Ed25519 verification, the test for usable public keys, and the base64 codec that
 * carries keys and signatures. Published vectors are read from JSON fixtures, turned from hex into
 * raw bytes and passed to the verifier, with altered copies that must fail. The key and base64
 * tests use fixed literals instead.
 */
#include "update/ed25519.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/json.hpp"

namespace tessaro {
namespace {

std::string from_hex(const std::string& hex) {
  std::string out;
  // Takes two digits at a time, so "0aff" gives the bytes 0x0a and 0xff. Empty text gives an empty
  // string, which vectors with an empty message need.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

Json read_fixture(const char* name) {
  std::ifstream in(std::string(TESSARO_FIXTURES) + "/ed25519/" + name);
  std::stringstream text;
  // A fixture that can't be opened leaves the text empty, which is not valid JSON, so the problem
  // shows at the parse.
  text << in.rdbuf();
  return Json::parse(text.str());
}

TEST(Ed25519, Rfc8032VectorsVerifyAndAnyChangeIsRefused) {
  const Json vectors = read_fixture("rfc8032_section7.1_ed25519.json")["vectors"];
  // Without this count an empty list would pass, since the loop would check nothing.
  ASSERT_EQ(vectors.size(), 5u);
  for (const Json& v : vectors) {
    const std::string key = from_hex(v["publicKey"]);
    const std::string message = from_hex(v["message"]);
    const std::string signature = from_hex(v["signature"]);
    EXPECT_TRUE(ed25519_key_is_valid(key)) << v["name"];
    EXPECT_TRUE(ed25519_verify_strict(signature, message, key)) << v["name"];

    // Appending works for an empty message too, where there is no byte to flip.
    std::string changed_message = message + "x";
    EXPECT_FALSE(ed25519_verify_strict(signature, changed_message, key)) << v["name"];
    std::string changed_signature = signature;
    // Byte 10 lies in the first half of the 64-byte signature, the encoded point R.
    changed_signature[10] ^= 0x01;
    EXPECT_FALSE(ed25519_verify_strict(changed_signature, message, key)) << v["name"];
    EXPECT_FALSE(ed25519_verify_strict(signature.substr(0, 63), message, key)) << v["name"];
  }
}

// Every case of the suite is decided as it says: no "acceptable" cases exist in this version
// of the file, and libsodium's strict rules agree with every "valid" and "invalid" one.
TEST(Ed25519, WycheproofVectorsAreDecidedAsTheSuiteSays) {
  const Json suite = read_fixture("wycheproof_ed25519_test.json");
  int valid = 0, invalid = 0;
  for (const Json& group : suite["testGroups"]) {
    const std::string key = from_hex(group["publicKey"]["pk"]);
    for (const Json& test : group["tests"]) {
      const std::string result = test["result"];
      ASSERT_TRUE(result == "valid" || result == "invalid") << test["tcId"];
      const bool verified =
          ed25519_verify_strict(from_hex(test["sig"]), from_hex(test["msg"]), key);
      EXPECT_EQ(verified, result == "valid")
          << "tcId " << test["tcId"] << ": " << test["comment"].get<std::string>();
      (result == "valid" ? valid : invalid)++;
    }
  }
  // The tallies follow the suite's own labels, so they show that all 151 cases were read and that
  // neither kind is missing.
  EXPECT_EQ(valid, 88);
  EXPECT_EQ(invalid, 63);
}

TEST(Ed25519, KeysThatAreNotPrimeOrderPointsAreRefused) {
  const std::string identity =
      from_hex("0100000000000000000000000000000000000000000000000000000000000000");  // small order
  // This point is on the curve but in the small subgroup, so a check of the curve equation alone
  // would let it through.
  const std::string order_eight =
      from_hex("c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a");
  const std::string not_on_curve =
      from_hex("0200000000000000000000000000000000000000000000000000000000000000");
  const std::string non_canonical = from_hex(  // y = p, which encodes y = 0 non-canonically
      "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  for (const std::string& key : {identity, order_eight, not_on_curve, non_canonical}) {
    EXPECT_FALSE(ed25519_key_is_valid(key));
  }
  EXPECT_FALSE(ed25519_key_is_valid(std::string(31, '\x11')));
}

TEST(Base64, DecodesOnlyCanonicalPaddedStandardBase64) {
  EXPECT_EQ(decode_base64_canonical("AAEC"), std::string("\x00\x01\x02", 3));
  // The characters stand for 62, 63 and 60, whose bits give 0xfb, 0xff and two unused zero bits.
  // It also covers the two characters that differ in the URL-safe alphabet.
  EXPECT_EQ(decode_base64_canonical("+/8="), std::string("\xfb\xff"));
  EXPECT_EQ(decode_base64_canonical("YQ=="), std::string("a"));
  EXPECT_EQ(decode_base64_canonical(""), std::string());
  // "YR==" would decode to the same "a" as "YQ==" if the unused bits were ignored, giving one
  // value two spellings.
  for (const char* bad : {"YQ", "YQ=", "YR==",  // missing padding, non-zero unused bits
                          "-_8=",               // URL-safe alphabet
                          "AAEC ", " AAEC", "AA EC", "AAEC\n", "AAEC====", "A", "Y===", "*AAA"}) {
    EXPECT_FALSE(decode_base64_canonical(bad)) << bad;
  }
  EXPECT_EQ(encode_base64(std::string("\xfb\xff")), "+/8=");
}

}  // namespace
}  // namespace tessaro
