/*
 * Exercises update manifest verification from raw document text to accepted values, along with the
 * digest, URL and key checks it relies on. The fixture tests start from a correctly signed
 * document, spoil one aspect and compare the exact error text, so rewording a message breaks them.
 * signed_document wraps a manifest body in the accepted form, while document_for signs whatever
 * text it is given, which lets a test get past the signature check with bad contents. The tests
 * after the fixture call the helper functions directly and need no signing key of their own.
 */
#include "update/manifest.hpp"

#include <gtest/gtest.h>

#include "test_signing.hpp"
#include "update/update_settings.hpp"

namespace tessaro {
namespace {

using testing::document_for;
using testing::make_test_key;
using testing::manifest_body;
using testing::signed_document;
using testing::TestKey;

const std::string kHost(update_settings::kUpdateHost);
// Has to stay below kHost, because objects at this level are initialised from top to bottom within
// a file.
const std::string kUrl = "https://" + kHost + "/tessaro/releases/Tessaro_1.2.3.dmg";
// Upper case on purpose: tests below tell the digest as signed from its normalised, lower-case
// form, and a lower-case constant would make the two equal.
const std::string kDigest = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";
const std::string kPrefix(update_settings::kContextPrefix);

// Expected alike for altered text, a foreign key and a non-canonical signature; the caller isn't
// told which of them it was.
constexpr const char* kNotMatching =
    "The update manifest's signature doesn't match. Either it wasn't published by Corvale or it "
    "was changed on the way here. Nothing was downloaded.";

// GoogleTest builds a new fixture object for each test, so every test gets its own key and may
// edit body without affecting the others.
class VerifyManifest : public ::testing::Test {
 protected:
  Result<UpdateManifest> verify(const Json& document) {
    return verify_signed_manifest(document.dump(), key.public_base64());
  }
  // Success becomes the text "(accepted)", so a table can list accepted and refused documents in
  // the same column, and a wrongly accepted document shows up as a readable mismatch.
  std::string error_of(const Json& document) {
    auto result = verify(document);
    return result ? std::string("(accepted)") : result.error();
  }

  TestKey key = make_test_key();
  Json body = manifest_body("1.2.3", kDigest, kUrl);
};

TEST_F(VerifyManifest, AcceptsTheToolsDocumentAndKeepsTheSignedValues) {
  body["notes"] = "Faster export.\nNew arcs.";
  body["pub_date"] = "2026-12-01T10:00:00Z";
  // An unknown member inside the signed text must neither cause a refusal nor turn up in the JSON
  // answer, which is compared as whole text below.
  body["unknown"] = {1, 2};
  auto manifest = verify(signed_document(key, body));
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, "1.2.3");
  EXPECT_EQ(manifest->sha256, kDigest);  // as signed, not normalised
  EXPECT_EQ(manifest->url, kUrl);
  EXPECT_EQ(manifest->notes, "Faster export.\nNew arcs.");
  EXPECT_EQ(manifest->pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(manifest_to_json(*manifest).dump(), Json({{"version", "1.2.3"},
                                                      {"sha256", kDigest},
                                                      {"url", kUrl},
                                                      {"pub_date", "2026-12-01T10:00:00Z"},
                                                      {"notes", "Faster export.\nNew arcs."}})
                                                    .dump());
}

// A signed null counts as a missing member: the answer leaves notes and pub_date out instead of
// writing them as null. Another type, such as the number 7 for notes, is refused as malformed in a
// later test.
TEST_F(VerifyManifest, NullOptionalMembersAreAbsentInTheAnswer) {
  body["notes"] = nullptr;
  body["pub_date"] = nullptr;
  auto manifest = verify(signed_document(key, body));
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_FALSE(manifest->notes);
  EXPECT_EQ(manifest_to_json(*manifest).dump(),
            Json({{"version", "1.2.3"}, {"sha256", kDigest}, {"url", kUrl}}).dump());
}

// White space at both ends is dropped before the base64 is decoded, so a signature carrying a line
// ending still verifies.
TEST_F(VerifyManifest, SignatureWithSurroundingWhitespaceVerifies) {
  Json document = signed_document(key, body);
  document["signature"] = " \t" + document["signature"].get<std::string>() + "\r\n";
  EXPECT_TRUE(verify(document));
}

TEST_F(VerifyManifest, RefusesDocumentsInStepOrder) {
  const Json good = signed_document(key, body);
  const auto with = [&](const char* member, Json value) {
    Json d = good;
    d[member] = std::move(value);
    return d;
  };
  const auto without = [&](const char* member) {
    Json d = good;
    d.erase(member);
    return d;
  };
  EXPECT_EQ(verify_signed_manifest("{\"signed\": ", key.public_base64()).error(),
            "The update manifest is not valid JSON.");
  EXPECT_EQ(verify_signed_manifest("", key.public_base64()).error(),
            "The update manifest is not valid JSON.");
  const std::string not_signed =
      "This update manifest is not signed, so it can't be trusted. Nothing was downloaded.";
  EXPECT_EQ(error_of(without("signed")), not_signed);
  EXPECT_EQ(error_of(with("signed", 5)), not_signed);
  // An array has no members of its own, so a good document wrapped in one counts as unsigned.
  EXPECT_EQ(error_of(Json::array({good})), not_signed);
  const std::string no_signature =
      "This update manifest carries no signature, so it can't be trusted. Nothing was downloaded.";
  EXPECT_EQ(error_of(without("signature")), no_signature);
  EXPECT_EQ(error_of(with("signature", nullptr)), no_signature);
  EXPECT_EQ(error_of(with("signature", "not base64!")),
            "The update manifest's signature is not valid base64.");
  // Both this text and the 65-byte one below are valid base64, so they pass decoding and fail on
  // length alone, one byte either side of the 64 an Ed25519 signature has.
  EXPECT_EQ(error_of(with("signature", encode_base64(std::string(63, 'x')))),
            "The update manifest's signature is the wrong length.");
  EXPECT_EQ(error_of(with("signature", encode_base64(std::string(65, 'x')))),
            "The update manifest's signature is the wrong length.");
}

// Unknown members are ignored, but their nesting is bounded like everything read from outside.
TEST_F(VerifyManifest, RefusesDeepNestingInTheDocumentAndInTheSignedText) {
  // The brackets balance, so this is correct JSON syntax and only a depth limit can refuse it.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  const std::string signed_body = body.dump();  // {"version":…,"url":"…"}
  // Dropping the closing brace, adding a member and closing again keeps the text a single object,
  // with the deep value as an unknown member.
  const std::string deep_body =
      signed_body.substr(0, signed_body.size() - 1) + ",\"x\":" + deep + "}";
  const std::string document = signed_document(key, body).dump();
  const std::string deep_document =
      document.substr(0, document.size() - 1) + ",\"x\":" + deep + "}";
  // In the last row the outer document stays shallow, since the signed part is just a string
  // there. It passes the first parse and the signature check, and the limit has to act again when
  // the signed text itself is parsed, hence the other message.
  const struct {
    const char* name;
    std::string document;
    std::string message;
  } cases[] = {
      {"deep document", deep, "The update manifest is not valid JSON."},
      {"200 KB of [", std::string(200'000, '['), "The update manifest is not valid JSON."},
      {"deep member beside a good signature", deep_document,
       "The update manifest is not valid JSON."},
      {"deep member in the signed text", document_for(key, kPrefix + deep_body).dump(),
       "The signed part of the update manifest is malformed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto manifest = verify_signed_manifest(c.document, key.public_base64());
    ASSERT_FALSE(manifest);
    EXPECT_EQ(manifest.error(), c.message);
  }
  // At the limit, an unknown member is ignored as before.
  const std::string at_limit = std::string(63, '[') + std::string(63, ']');
  // The manifest object is one level and the 63 arrays inside it make 64.
  EXPECT_TRUE(verify_signed_manifest(
      document_for(
          key, kPrefix + signed_body.substr(0, signed_body.size() - 1) + ",\"x\":" + at_limit + "}")
          .dump(),
      key.public_base64()));
}

TEST_F(VerifyManifest, OneChangedByteOfTheSignedTextBreaksTheSignature) {
  Json document = signed_document(key, body);
  std::string text = document["signed"];
  // Turns 1.2.3 into 9.2.3. The text keeps its length and is still a well-formed manifest, so its
  // form gives no reason to refuse it.
  text[text.find("1.2.3")] = '9';
  document["signed"] = text;
  EXPECT_EQ(error_of(document), kNotMatching);

  // Signed by another key.
  EXPECT_EQ(error_of(signed_document(make_test_key(), body)), kNotMatching);
}

TEST_F(VerifyManifest, RefusesNonCanonicalSignatureScalar) {
  // S + L verifies under lax rules but is a second encoding of the same signature.
  Json document = signed_document(key, body);
  // The result is 64 bytes: R in the first 32 and the scalar S in the last 32, which is why the
  // loop below works from offset 32.
  std::string signature = *decode_base64_canonical(document["signature"].get<std::string>());
  static const unsigned char kOrder[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58,
                                           0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  unsigned carry = 0;
  // Adds the two numbers from the least significant byte up. If the first byte of S is 0x20, then
  // 0x20 + 0xed = 0x10d, so 0x0d is stored and 1 is carried. S is below L, so the sum fits in 32
  // bytes and no carry is left over. The cast to unsigned char matters where char is signed, as
  // bytes from 0x80 up would otherwise be sign-extended.
  for (int i = 0; i < 32; ++i) {
    const unsigned sum = static_cast<unsigned char>(signature[32 + i]) + kOrder[i] + carry;
    signature[32 + i] = static_cast<char>(sum & 0xff);
    carry = sum >> 8;
  }
  document["signature"] = encode_base64(signature);
  EXPECT_EQ(error_of(document), kNotMatching);
}

TEST_F(VerifyManifest, BuiltInKeyProblemsAreNamed) {
  const std::string document = signed_document(key, body).dump();
  EXPECT_EQ(verify_signed_manifest(document, "not a key").error(),
            "The built-in update key is unreadable.");
  EXPECT_EQ(verify_signed_manifest(document, encode_base64(std::string(31, '\x01'))).error(),
            "The built-in update key is the wrong length.");
  // With the identity as public key, the message drops out of the Ed25519 equation, so a matching
  // signature could be made without a private key. The encoding has the right length and must be
  // refused for its value.
  const std::string small_order_key(1, '\x01');  // the identity point, padded below
  EXPECT_EQ(verify_signed_manifest(document, encode_base64(small_order_key + std::string(31, '\0')))
                .error(),
            "The built-in update key is not a valid Ed25519 key.");
}

// These texts all carry a good signature from the right key. The prefix ties a signature to its
// purpose, so something else signed with the same key can't pass as an update.
TEST_F(VerifyManifest, SignedTextWithoutTheContextPrefixIsRefused) {
  const std::string not_ours =
      "The update manifest is signed, but not as a Tessaro update. Nothing was downloaded.";
  EXPECT_EQ(error_of(document_for(key, body.dump())), not_ours);  // valid JSON, no prefix
  // Works only while the prefix is longer than 30 bytes. Otherwise the cut would leave it whole,
  // and the empty remainder would be reported as malformed instead.
  EXPECT_EQ(error_of(document_for(key, kPrefix.substr(0, 30))), not_ours);
  std::string other_prefix = kPrefix;
  other_prefix[0] = 't';
  EXPECT_EQ(error_of(document_for(key, other_prefix + body.dump())), not_ours);
}

TEST_F(VerifyManifest, MalformedSignedManifestIsRefused) {
  const std::string malformed = "The signed part of the update manifest is malformed.";
  Json missing_url = body;
  missing_url.erase("url");
  Json numeric_version = body;
  numeric_version["version"] = 1.2;
  Json numeric_notes = body;
  numeric_notes["notes"] = 7;
  // The rows are no text at all, two JSON values that aren't objects, a missing required member,
  // two members of the wrong type, and a second value after the object. Each is spelled as
  // std::string because the braced list needs a single element type.
  for (const std::string& rest :
       {std::string(), std::string("[]"), std::string("\"1.2.3\""), missing_url.dump(),
        numeric_version.dump(), numeric_notes.dump(), body.dump() + " {}"}) {
    EXPECT_EQ(error_of(document_for(key, kPrefix + rest)), malformed) << rest;
  }
  // White space around the object is still one JSON object.
  EXPECT_TRUE(verify(document_for(key, kPrefix + "\n " + body.dump() + "\n")));
}

// Each call mends the fault reported before it. The first has a bad version, digest and URL and
// reports the version; the second still has a 63-character digest and an http URL and reports the
// digest.
TEST_F(VerifyManifest, SignedValuesAreCheckedInOrder) {
  const auto error_with = [&](const char* version, std::string sha256, std::string url) {
    return error_of(document_for(key, kPrefix + manifest_body(version, sha256, url).dump()));
  };
  EXPECT_EQ(error_with("1.2.x", "short", "http://x"), "The update's version number is malformed.");
  EXPECT_EQ(error_with("1.2.3", kDigest.substr(1), "http://x"),
            "Manifest sha256 must be 64 hex characters");
  EXPECT_EQ(error_with("1.2.3", kDigest, "http://" + kHost + "/x.dmg"),
            "Update URL must use https");
  EXPECT_EQ(error_with("1.2.3", kDigest, "https://example.com/x.dmg"),
            "Update URL host must be " + kHost);
}

// The outer document may repeat version, sha256 and url beside the signed text. A copy that is a
// string must equal the signed value exactly, while null or a number is ignored, as the last two
// rows show.
TEST_F(VerifyManifest, UnsignedCopiesMustAgreeWhenTheyAreText) {
  const Json good = signed_document(key, body);
  const struct {
    const char* member;
    Json value;
    std::string error;
  } cases[] = {
      {"version", "1.2.4",
       "The update manifest disagrees with itself about version. Nothing was downloaded."},
      {"sha256", Json(kDigest.substr(0, 63) + "9"),
       "The update manifest disagrees with itself about sha256. Nothing was downloaded."},
      // Same digest in another letter case still differs: the comparison is exact.
      {"sha256", Json(*normalize_sha256(kDigest)),
       "The update manifest disagrees with itself about sha256. Nothing was downloaded."},
      {"url", Json(kUrl + "?x"),
       "The update manifest disagrees with itself about url. Nothing was downloaded."},
      {"url", nullptr, "(accepted)"},
      {"version", 123, "(accepted)"},
  };
  for (const auto& c : cases) {
    Json document = good;
    document[c.member] = c.value;
    EXPECT_EQ(error_of(document), c.error) << c.member << " " << c.value.dump();
  }
  // The first disagreement in the order version, sha256, url is the one reported.
  Json document = good;
  document["url"] = "https://elsewhere/";
  document["version"] = "9";
  EXPECT_EQ(error_of(document),
            "The update manifest disagrees with itself about version. Nothing was downloaded.");
}

// Length is checked before content: 63, 65 and 0 characters give the length message, and only a
// 64-byte text gets as far as the hex check.
TEST(NormalizeSha256, LowerCasesAndRefusesBadDigests) {
  EXPECT_EQ(*normalize_sha256(kDigest),
            "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
  EXPECT_EQ(normalize_sha256(kDigest.substr(1)).error(),
            "Manifest sha256 must be 64 hex characters");
  EXPECT_EQ(normalize_sha256(kDigest + "0").error(), "Manifest sha256 must be 64 hex characters");
  EXPECT_EQ(normalize_sha256("").error(), "Manifest sha256 must be 64 hex characters");
  EXPECT_EQ(normalize_sha256(kDigest.substr(0, 63) + "g").error(),
            "Manifest sha256 contains non-hex characters");
  // 64 bytes that are 63 characters: the length is counted in bytes.
  EXPECT_EQ(normalize_sha256(kDigest.substr(0, 62) + "\xc3\xa9").error(),
            "Manifest sha256 contains non-hex characters");
}

// The host is compared whole and after parsing, so letter case and port don't matter, but a longer
// name that merely begins with the right host is refused. The file row has no host and still gets
// the https message, so the scheme is checked first. In the rows with @, a backslash ends the host
// early, and text before a plain @ is user information, so both name a foreign host.
TEST(ValidateUpdateUrl, FollowsWhatwgParsing) {
  const std::string host_message = "Update URL host must be " + kHost;
  const struct {
    std::string url;
    std::string error;  // empty: valid
  } cases[] = {
      {kUrl, ""},
      {"HTTPS://UPDATES.CORVALE.COM/x.dmg", ""},
      {"https://" + kHost + ":8443/x.dmg", ""},
      {"  https://" + kHost + "/x.dmg  ", ""},  // WHATWG strips surrounding spaces
      {"https:\\\\" + kHost + "\\x.dmg", ""},   // backslashes are slashes in special URLs
      {"", "Invalid update URL"},
      {"not a url", "Invalid update URL"},
      {"https://", "Invalid update URL"},
      {"https://exa mple.com/", "Invalid update URL"},
      {"http://" + kHost + "/x.dmg", "Update URL must use https"},
      {"file:///etc/passwd", "Update URL must use https"},
      {"https://example.com/x.dmg", host_message},
      {"https://" + kHost + ".evil.com/x.dmg", host_message},
      {"https://evil.com\\@" + kHost + "/x.dmg", host_message},
      {"https://" + kHost + "@evil.com/x.dmg", host_message},
      {"https://127.0.0.1/x.dmg", host_message},
  };
  for (const auto& c : cases) {
    auto valid = validate_update_url(c.url);
    EXPECT_EQ(valid ? std::string() : valid.error(), c.error) << c.url;
  }
  // The parsed form is returned, not the input: scheme and host in lower case, and the space in
  // the path as %20.
  EXPECT_EQ(*parse_update_url("HTTPS://UPDATES.corvale.COM/a b.dmg"),
            "https://" + kHost + "/a%20b.dmg");
}

// Runs the configured key through decoding, length and curve checks, so a mistyped constant fails
// here and not when an update is verified.
TEST(BuiltInKey, IsAValidEd25519Key) {
  const auto key = decode_base64_canonical(update_settings::kPublicKeyBase64);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->size(), 32u);
  EXPECT_TRUE(ed25519_key_is_valid(*key));
}

}  // namespace
}  // namespace tessaro
