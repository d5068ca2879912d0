// The HTTP client against a real TLS server on loopback, reached under production host names.
#include "net/http_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include "support/tls_test_server.hpp"

namespace tessaro {
namespace {

using testing::TlsTestServer;

// Sends requests for production host names to a TLS server on loopback and compares both the
// client's result and what the server recorded. SetUp routes the client to the server; a test then
// registers its answers, sends, and looks at the two sides. An answer with an HTTP status, even
// 404 or 503, counts as a result, while transport failures, aborts, refused headers and oversized
// successful answers come back as error text. The server is declared before the client, so the
// client is destroyed first.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { server.route(http); }
  TlsTestServer server;
  HttpClient http;
};

TEST_F(HttpClientTest, SendsHeadersAndBufferedBodyAndReadsTheAnswer) {
  // The handler sends back what it received, so one answer proves that both the header and the
  // body arrived.
  server.on("POST", "/v1/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 201;
    res.set_header("X-Seen", req.get_header_value("x-api-key"));
    res.set_content("answer:" + req.body, "application/json");
  });
  HttpRequest req;
  req.method = "POST";
  req.url = "https://api.anthropic.com/v1/echo?limit=1";
  req.headers = {{"x-api-key", "k-123"}, {"content-type", "application/json"}};
  req.body = std::string(10000, 'b');
  auto res = http.send(req);
  ASSERT_TRUE(res) << res.error();
  EXPECT_EQ(res->status, 201);
  EXPECT_EQ(res->body, "answer:" + std::string(10000, 'b'));
  // The server set "X-Seen"; looking it up in lower case shows that the case of header names does
  // not matter.
  EXPECT_EQ(res->header("x-seen"), "k-123");
  // "answer:" is 7 bytes, which makes 10007 with the echoed body.
  EXPECT_EQ(res->content_length(), 7u + 10000u);

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/v1/echo");
  EXPECT_EQ(seen[0].query, "limit=1");
  // The connection goes to loopback, but the request must still name the production host.
  EXPECT_EQ(seen[0].header("Host"), "api.anthropic.com");
  EXPECT_EQ(seen[0].header("Content-Length"), "10000");
  // An Expect header would have the client wait for the server's go-ahead before it sends the
  // body.
  EXPECT_FALSE(seen[0].has_header("Expect"));
  EXPECT_FALSE(seen[0].chunked);
}

TEST_F(HttpClientTest, ErrorStatusIsAnAnswerNotAFailure) {
  // A status of 400 or above must not become an error, or callers would lose the service's own
  // explanation in the body.
  server.reply("GET", "/missing", 404, R"({"error":"Not found"})");
  HttpRequest req;
  req.url = "https://api.assemblyai.com/missing";
  auto res = http.send(req);
  ASSERT_TRUE(res) << res.error();
  EXPECT_EQ(res->status, 404);
  EXPECT_EQ(res->body, R"({"error":"Not found"})");
}

TEST_F(HttpClientTest, RedirectIsReturnedNotFollowed) {
  server.on("GET", "/moved", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "https://api.openai.com/elsewhere");
  });
  HttpRequest req;
  req.url = "https://api.openai.com/moved";
  auto res = http.send(req);
  ASSERT_TRUE(res) << res.error();
  EXPECT_EQ(res->status, 302);
  EXPECT_EQ(res->location(), "https://api.openai.com/elsewhere");
  // The redirect points to a host that is routed here as well, so following it would have shown up
  // as a second request.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpClientTest, StreamedBodyIsChunkedInSmallPieces) {
  server.reply("POST", "/v2/upload", 200, R"({"ok":true})");
  std::string payload;
  // The repeating alphabet lets the final comparison catch a piece that is lost, repeated or out
  // of order.
  for (int i = 0; i < 50000; ++i) payload.push_back(static_cast<char>('a' + i % 26));
  std::size_t offset = 0;
  std::size_t largest_buffer = 0;
  HttpRequest req;
  req.method = "POST";
  req.url = "https://api.assemblyai.com/v2/upload";
  req.headers = {{"content-type", "application/octet-stream"}};
  // The reader fills as much of the buffer as it can and returns the count. Once offset reaches
  // 50000, n is 0, and that ends the body.
  req.body_reader = [&](std::span<char> buffer) -> Result<std::size_t> {
    largest_buffer = std::max(largest_buffer, buffer.size());
    const std::size_t n = std::min(buffer.size(), payload.size() - offset);
    std::copy_n(payload.data() + offset, n, buffer.data());
    offset += n;
    return n;
  };
  auto res = http.send(req);
  ASSERT_TRUE(res) << res.error();
  EXPECT_EQ(res->status, 200);
  EXPECT_LE(largest_buffer, HttpClient::kUploadPieceLimit);
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  // With a reader the total length is not known beforehand, so the body goes out chunked and
  // without a Content-Length.
  EXPECT_TRUE(seen[0].chunked);
  EXPECT_FALSE(seen[0].has_header("Content-Length"));
  EXPECT_FALSE(seen[0].has_header("Expect"));
  EXPECT_EQ(seen[0].body, payload);
}

TEST_F(HttpClientTest, FailingBodyReaderAbortsWithItsText) {
  server.reply("POST", "/v2/upload", 200, "{}");
  int calls = 0;
  HttpRequest req;
  req.method = "POST";
  req.url = "https://api.assemblyai.com/v2/upload";
  req.body_reader = [&](std::span<char> buffer) -> Result<std::size_t> {
    // Two buffers go out before the third call fails, so the error arises in the middle of the
    // body. The caller must get the reader's own text, not a general transport message.
    if (++calls > 2) return fail("disk went away");
    std::fill(buffer.begin(), buffer.end(), 'x');
    return buffer.size();
  };
  auto res = http.send(req);
  ASSERT_FALSE(res);
  EXPECT_EQ(res.error(), "disk went away");
}

TEST_F(HttpClientTest, StreamedAnswerArrivesInPiecesAfterTheHead) {
  const std::string big(300000, 'z');
  server.reply("GET", "/big", 200, big);
  HttpRequest req;
  req.url = "https://cdn.assemblyai.com/big";
  int head_calls = 0;
  std::optional<std::uint64_t> announced;
  std::string got;
  HttpStreamHandlers handlers;
  // The empty check on got proves the order: the head is delivered before the first piece. A
  // caller can therefore refuse an answer by status or length before it handles any of the body.
  handlers.on_head = [&](const HttpResponse& head) {
    ++head_calls;
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(got.empty());
    announced = head.content_length();
    return true;
  };
  handlers.on_body = [&](std::string_view piece) {
    got.append(piece);
    return true;
  };
  auto res = http.send_streaming(req, handlers);
  ASSERT_TRUE(res) << res.error();
  EXPECT_EQ(head_calls, 1);
  EXPECT_EQ(announced, big.size());
  EXPECT_EQ(got, big);
  // The pieces went to the handler, so the returned response keeps no second copy of them.
  EXPECT_TRUE(res->body.empty());
}

TEST_F(HttpClientTest, CallerCanAbortAStreamedAnswer) {
  server.reply("GET", "/big", 200, std::string(300000, 'z'));
  HttpRequest req;
  req.url = "https://cdn.assemblyai.com/big";
  // Returning false from a handler ends the transfer. The other handler is left empty here and in
  // the next case, so each must work without its partner.
  HttpStreamHandlers stop_at_head{[](const HttpResponse&) { return false; }, nullptr};
  auto res = http.send_streaming(req, stop_at_head);
  ASSERT_FALSE(res);
  EXPECT_EQ(res.error(), "aborted by the caller");

  HttpStreamHandlers stop_in_body{nullptr, [](std::string_view) { return false; }};
  res = http.send_streaming(req, stop_in_body);
  ASSERT_FALSE(res);
  EXPECT_EQ(res.error(), "aborted by the caller");
}

TEST_F(HttpClientTest, BufferedAnswerOverTheLimitFails) {
  server.reply("GET", "/big", 200, std::string(100000, 'z'));
  HttpRequest req;
  req.url = "https://cdn.assemblyai.com/big";
  req.max_response_bytes = 1000;
  auto res = http.send(req);
  ASSERT_FALSE(res);
  // The message adapts its unit to the limit: 1000 is given in bytes, 2 * 1024 * 1024 as "2 MB".
  EXPECT_EQ(res.error(), "the answer is larger than 1000 bytes");
  req.max_response_bytes = 2 * 1024 * 1024;
  // The new answer has to replace the first one: 100000 bytes would fit under the raised limit,
  // and the request would succeed.
  server.reply("GET", "/big", 200, std::string(3 * 1024 * 1024, 'z'));
  res = http.send(req);
  ASSERT_FALSE(res);
  EXPECT_EQ(res.error(), "the answer is larger than 2 MB");
}

TEST_F(HttpClientTest, ARefusalOverTheLimitKeepsItsStatusAndTheStartOfItsBody) {
  // The text "tail" lies after byte 5000, far beyond the limit. Only the first 1000 bytes may be
  // kept, unlike a 200 over the limit, which fails as a whole. The status and the start of an
  // error body are still useful to the caller.
  server.reply("GET", "/refused", 503, std::string(5000, 'e') + "tail");
  HttpRequest req;
  req.url = "https://cdn.assemblyai.com/refused";
  req.max_response_bytes = 1000;
  auto res = http.send(req);
  ASSERT_TRUE(res) << res.error();
  EXPECT_EQ(res->status, 503);
  EXPECT_EQ(res->body, std::string(1000, 'e'));
}

TEST_F(HttpClientTest, StalledAnswerIsEndedByTheStallLimit) {
  server.on("GET", "/silent", [this](const httplib::Request&, httplib::Response& res) {
    server.hang();
    res.status = 200;
  });
  HttpRequest req;
  req.url = "https://api.openai.com/silent";
  // One second keeps the test short; the server sends nothing in that time.
  req.stall_timeout = std::chrono::seconds(1);
  auto res = http.send(req);
  ASSERT_FALSE(res);
  // Only a part of the message is compared, since the rest may carry figures that vary.
  EXPECT_NE(res.error().find("Operation too slow"), std::string::npos) << res.error();
}

// The end of the application: a request waiting for an answer that never comes, and an upload
// the server stopped reading, both end once everything is aborted; later requests fail at once.
TEST_F(HttpClientTest, AbortAllEndsTransfersInFlightAndRefusesLaterOnes) {
  server.on("GET", "/silent", [this](const httplib::Request&, httplib::Response& res) {
    server.hang();
    res.status = 200;
  });
  server.on("POST", "/upload", [this](const httplib::Request&, httplib::Response& res) {
    server.hang();
    res.status = 200;
  });
  // Atomic because the upload's thread counts while the test's thread polls it.
  std::atomic<int> pieces_sent{0};
  // Both requests run on threads of their own, because send() blocks until its transfer ends.
  auto waiting = std::async(std::launch::async, [&] {
    HttpRequest req;
    req.url = "https://api.openai.com/silent";
    return http.send(req);
  });
  auto uploading = std::async(std::launch::async, [&] {
    HttpRequest req;
    req.method = "POST";
    req.url = "https://api.openai.com/upload";
    // An endless body: only an abort ends this upload.
    req.body_reader = [&](std::span<char> buffer) -> Result<std::size_t> {
      ++pieces_sent;
      std::fill(buffer.begin(), buffer.end(), 'x');
      return buffer.size();
    };
    return http.send(req);
  });
  while (pieces_sent < 10) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Ten pieces prove that the upload has started, but nothing reports when the silent request has.
  // The pause gives it time to get under way, and gives the upload time to run into a server that
  // no longer reads.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  http.abort_all();
  const auto guard = std::chrono::seconds(30);  // hang guard, not a speed check
  ASSERT_EQ(waiting.wait_for(guard), std::future_status::ready);
  ASSERT_EQ(uploading.wait_for(guard), std::future_status::ready);
  // Futures cannot be copied, so the loop goes over pointers to them.
  for (auto* ended : {&waiting, &uploading}) {
    auto res = ended->get();
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error(), "the application is closing");
  }
  // The abort is lasting: a request made afterwards gets the same text. Had it been sent, it would
  // have hung like the first one.
  HttpRequest later;
  later.url = "https://api.openai.com/silent";
  auto refused = http.send(later);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the application is closing");
}

TEST_F(HttpClientTest, UntrustedCertificateIsATransportFailure) {
  // A second authority that did not sign the server's certificate.
  testing::TestCertificates other({"api.openai.com"});
  // The routing stays the same and only the trusted authority changes, so a failure can only come
  // from the certificate check.
  http.set_test_endpoints(server.connect_to(), other.ca_file().string());
  HttpRequest req;
  req.url = "https://api.openai.com/x";
  auto res = http.send(req);
  ASSERT_FALSE(res);
  EXPECT_FALSE(res.error().empty());
  // No request may reach the server: the handshake has to fail before any header, perhaps with a
  // key in it, is sent.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, HostNotInTheCertificateIsRefused) {
  auto entries = server.connect_to();
  // Each entry reads as host, port, target address, target port. This one leads to the real test
  // server, and its authority stays trusted, so the only thing wrong is the name the certificate
  // lacks.
  entries.push_back("evil.example.com:443:127.0.0.1:" + std::to_string(server.port()));
  http.set_test_endpoints(entries, server.ca_file());
  HttpRequest req;
  req.url = "https://evil.example.com/x";
  auto res = http.send(req);
  ASSERT_FALSE(res);
  EXPECT_NE(res.error().find("evil.example.com"), std::string::npos) << res.error();
}

TEST(HttpClientTransport, RefusedConnectionIsATransportFailure) {
  HttpClient http;
  testing::route_to_closed_port(http, "");
  HttpRequest req;
  req.url = "https://api.anthropic.com/v1/messages";
  auto res = http.send(req);
  ASSERT_FALSE(res);
  // Leaving out the first letter matches both "Connect" and "connect".
  EXPECT_NE(res.error().find("onnect"), std::string::npos) << res.error();
}

TEST(HttpClientTransport, EndpointMapIsReadFromTheEnvironment) {
  TlsTestServer server;
  server.reply("GET", "/v2/transcript", 200, "[]");
  ::setenv("TESSARO_TEST_CONNECT_TO", server.connect_to_env().c_str(), 1);
  ::setenv("TESSARO_TEST_CA_FILE", server.ca_file().c_str(), 1);
  // The variables are read while the client is constructed. They are removed right after, and the
  // request below still reaches the test server.
  HttpClient http;
  ::unsetenv("TESSARO_TEST_CONNECT_TO");
  ::unsetenv("TESSARO_TEST_CA_FILE");
  HttpRequest req;
  req.url = "https://api.assemblyai.com/v2/transcript";
  auto res = http.send(req);
  ASSERT_TRUE(res) << res.error();
  EXPECT_EQ(res->body, "[]");
}

TEST(ValidHeaderValue, RefusesControlCharacters) {
  // A tab and bytes above 0x7F, here a UTF-8 letter, are allowed; line breaks, NUL and DEL are
  // not.
  EXPECT_TRUE(valid_header_value("sk-abc\t def\xC3\xA9"));
  EXPECT_FALSE(valid_header_value("sk-abc\n"));
  EXPECT_FALSE(valid_header_value("a\r\nX-Other: 1"));
  // The explicit length keeps the NUL and the 'b' in the string; built from the literal alone it
  // would end after "a".
  EXPECT_FALSE(valid_header_value(std::string("a\0b", 3)));
  EXPECT_FALSE(valid_header_value("a\x7F"));
}

TEST_F(HttpClientTest, AHeaderValueThatWouldSplitTheRequestIsNotSent) {
  server.reply("GET", "/v2/transcript", 200, "[]");
  HttpRequest req;
  req.url = "https://api.assemblyai.com/v2/transcript";
  // Sent as it stands, the line break would end this header and start another one of the value's
  // choosing.
  req.headers = {{"authorization", "key\r\nX-Injected: 1"}};
  auto res = http.send(req);
  ASSERT_FALSE(res);
  // The message names the header but not its value, which keeps a key out of logs and error
  // dialogs.
  EXPECT_EQ(res.error(), "the value of header authorization contains a control character");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, ReusesTheConnectionOfTheRequestBefore) {
  std::mutex mutex;
  std::vector<int> client_ports;
  server.on("GET", "/port", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard guard(mutex);
    // The client's port identifies its connection: a new connection would normally come from
    // another port. The lock is there because handlers run on the server's threads.
    client_ports.push_back(req.remote_port);
    res.set_content("ok", "text/plain");
  });
  HttpRequest req;
  req.url = "https://api.openai.com/port";
  for (int round = 0; round < 3; ++round) {
    auto res = http.send(req);
    ASSERT_TRUE(res) << res.error();
  }
  ASSERT_EQ(client_ports.size(), 3u);
  EXPECT_EQ(client_ports[0], client_ports[1]);
  EXPECT_EQ(client_ports[1], client_ports[2]);
}

TEST_F(HttpClientTest, ServesSeveralThreadsAtOnce) {
  server.on("POST", "/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.body, "text/plain");
  });
  std::vector<std::thread> threads;
  // Sized before the threads start, so the vector never moves its strings, and each thread writes
  // only to its own slot without a lock.
  std::vector<std::string> answers(8);
  for (int i = 0; i < 8; ++i) {
    // The index is captured by value, since the loop goes on changing i while the threads run.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round) {
        HttpRequest req;
        req.method = "POST";
        req.url = "https://api.openai.com/echo";
        req.body = "thread-" + std::to_string(i);
        auto res = http.send(req);
        // A failure is written into the answer, so the comparison after the join shows which
        // thread failed and why.
        answers[i] += res ? res->body : "ERR:" + res.error();
        answers[i] += ";";
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; ++i) {
    std::string expected;
    for (int round = 0; round < 5; ++round) expected += "thread-" + std::to_string(i) + ";";
    EXPECT_EQ(answers[i], expected);
  }
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

TEST(HttpResponseHeaders, LastHeaderWinsAndLengthMustBeANumber) {
  HttpResponse res;
  // Names match whatever their case, and the later of two equal names wins: "/b", not "/a".
  res.headers = {{"Content-Length", "12"}, {"location", "/a"}, {"LOCATION", "/b"}};
  EXPECT_EQ(res.location(), "/b");
  EXPECT_EQ(res.content_length(), 12u);
  EXPECT_EQ(res.header("x-missing"), std::nullopt);
  // The whole value must be a number that fits: "12abc" is not read as 12, and the row of nines
  // exceeds 64 bits. All of these count as no length rather than as zero.
  for (const char* bad : {"", "12abc", "-1", "99999999999999999999999", " "}) {
    res.headers = {{"content-length", bad}};
    EXPECT_EQ(res.content_length(), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace tessaro
