/*
 * Runs fetch_update_manifest through a real HttpClient against an in-process HTTPS server that
 * stands in for the update host. Each test sets the server's replies, fetches with the fixture's
 * public key, then checks the manifest, the absence of one, or the exact error text. Where
 * redirects or headers matter, the requests the server recorded are checked too, which shows how
 * far the client went.
 */
#include "update/fetch_manifest.hpp"

#include <gtest/gtest.h>

#include "../../unit/update/test_signing.hpp"
#include "support/tls_test_server.hpp"
#include "update/update_settings.hpp"

namespace tessaro {
namespace {

const std::string kHost(update_settings::kUpdateHost);
const std::string kManifestPath(update_settings::kManifestPath);
const std::string kDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// GoogleTest builds a new fixture for each test, so keys, routes and recorded requests don't carry
// over. The server gets kHost as an extra host because its certificate must name the update host
// for the TLS check to pass.
class FetchUpdateManifest : public ::testing::Test {
 protected:
  void SetUp() override { server.route(http); }

  std::string document(const std::string& version) {
    Json body = testing::manifest_body(version, kDigest,
                                       "https://" + kHost + "/tessaro/Tessaro_" + version + ".dmg");
    // Added before signing, so the signature covers the notes as well.
    body["notes"] = "Notes";
    return testing::signed_document(key, body).dump(2);
  }

  // Two layers come back: an error when the fetch failed, and an empty optional when it worked but
  // the version is not newer than `running`.
  Result<std::optional<UpdateManifest>> fetch(VersionNumbers running = {1, 2, 9}) {
    return fetch_update_manifest(http, running, key.public_base64());
  }

  std::string error_of(Result<std::optional<UpdateManifest>> result) {
    return result ? std::string("(answered)") : result.error();
  }

  void redirect(const std::string& from, const std::string& to, int status = 302) {
    // `to` and `status` are captured by value because the handler runs on a server thread after
    // this helper has returned.
    server.on("GET", from, [to, status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_header("Location", to);
    });
  }

  testing::TestKey key = testing::make_test_key();
  testing::TlsTestServer server{{kHost}};
  HttpClient http;
};

TEST_F(FetchUpdateManifest, NewerVersionIsAnsweredAndCachesAreBypassed) {
  // 1.2.10 against the running 1.2.9 needs a numeric comparison; as text, "1.2.10" would sort
  // before "1.2.9".
  server.reply("GET", kManifestPath, 200, document("1.2.10"));
  auto result = fetch();
  ASSERT_TRUE(result) << result.error();
  ASSERT_TRUE(*result);
  EXPECT_EQ((*result)->version, "1.2.10");
  EXPECT_EQ((*result)->notes, "Notes");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, kManifestPath);
  EXPECT_EQ(requests[0].header("Host"), kHost);
  EXPECT_EQ(requests[0].header("Cache-Control"), "no-cache");
}

TEST_F(FetchUpdateManifest, SameOrOlderVersionIsNull) {
  for (const char* version : {"1.2.9", "1.2.9.0", "1.2", "0.9"}) {
    server.reply("GET", kManifestPath, 200, document(version));
    auto result = fetch();
    ASSERT_TRUE(result) << result.error();
    EXPECT_FALSE(*result) << version;
  }
  server.reply("GET", kManifestPath, 200, document("1.2.9.1"));
  EXPECT_TRUE(fetch().value());
}

TEST_F(FetchUpdateManifest, RedirectOnTheUpdateHostIsFollowed) {
  redirect(kManifestPath, "/tessaro/updates/v2/latest.json", 301);
  server.reply("GET", "/tessaro/updates/v2/latest.json", 200, document("2.0"));
  auto result = fetch();
  ASSERT_TRUE(result) << result.error();
  ASSERT_TRUE(*result);
  EXPECT_EQ((*result)->version, "2.0");
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(FetchUpdateManifest, RedirectElsewhereIsTheAnswer) {
  redirect(kManifestPath, "https://example.com/latest.json", 307);
  EXPECT_EQ(error_of(fetch()), "The update server answered with HTTP 307 Temporary Redirect.");
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(FetchUpdateManifest, FifthRedirectFails) {
  redirect(kManifestPath, "/r1");
  // The manifest path leads to /r1 and the loop chains /r1 to /r5, five redirects in all. The one
  // from /r4 is refused, so the server sees the manifest path and /r1 to /r4, but not /r5.
  for (int i = 1; i <= 4; ++i) redirect("/r" + std::to_string(i), "/r" + std::to_string(i + 1));
  server.reply("GET", "/r5", 200, document("2.0"));
  EXPECT_EQ(error_of(fetch()),
            "Couldn't reach the update server: too many redirects for an update download");
  EXPECT_EQ(server.requests().size(), 5u);
}

TEST_F(FetchUpdateManifest, ServerAndContentFailuresAreNamed) {
  server.reply("GET", kManifestPath, 503, "{}");
  EXPECT_EQ(error_of(fetch()), "The update server answered with HTTP 503 Service Unavailable.");

  server.reply("GET", kManifestPath, 200, "<html>maintenance</html>");
  EXPECT_EQ(error_of(fetch()), "The update manifest is not valid JSON.");

  // Nested past any manifest's needs, even beside a good signature.
  const std::string good = document("2.0");
  std::string objects;
  for (int i = 0; i < 40'000; ++i) objects += "{\"a\":";
  // The longest input is about 600,000 bytes, below the 1 MB limit, so nesting and not size
  // decides. The last one reopens the signed document by cutting its final brace and adds a deep
  // but balanced member.
  for (const std::string& deep :
       {std::string(200'000, '['), objects, std::string(300'000, '[') + std::string(300'000, ']'),
        good.substr(0, good.rfind('}')) + ",\"x\":" + std::string(100'000, '[') +
            std::string(100'000, ']') + "}"}) {
    SCOPED_TRACE(deep.substr(0, 12));
    server.reply("GET", kManifestPath, 200, deep);
    EXPECT_EQ(error_of(fetch()), "The update manifest is not valid JSON.");
  }

  server.reply("GET", kManifestPath, 200, "{\"signed\": \"\xff\"}");
  EXPECT_TRUE(error_of(fetch()).starts_with("Couldn't read the update manifest: "));

  // A manifest is a few hundred bytes; a server sending megabytes is not sending one.
  server.reply("GET", kManifestPath, 200, std::string(2 << 20, ' ') + "{}");
  // Spaces before {} are valid JSON, so only the size, just over 2 million bytes, can cause this
  // refusal.
  EXPECT_EQ(error_of(fetch()), "Couldn't read the update manifest: the answer is larger than 1 MB");

  // A document signed by someone else.
  testing::TestKey other = testing::make_test_key();
  server.reply("GET", kManifestPath, 200,
               testing::signed_document(
                   other, testing::manifest_body("2.0", kDigest, "https://" + kHost + "/x.dmg"))
                   .dump());
  EXPECT_EQ(error_of(fetch()),
            "The update manifest's signature doesn't match. Either it wasn't published by Corvale "
            "or it was changed on the way here. Nothing was downloaded.");
}

TEST_F(FetchUpdateManifest, UnreachableServerIsNamed) {
  // Replaces the routing made in SetUp.
  testing::route_to_closed_port(http, server.ca_file());
  EXPECT_TRUE(error_of(fetch()).starts_with("Couldn't reach the update server: "))
      << error_of(fetch());
}

}  // namespace
}  // namespace tessaro
