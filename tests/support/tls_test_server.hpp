// In-process HTTPS servers on loopback that stand in for the outside services.
//
// Usage in a functional test:
//
//   tessaro::testing::TlsTestServer server;              // CA + certificate made now, port picked
//   server.on("POST", "/v1/messages", [](const httplib::Request&, httplib::Response& res) {
//     res.status = 200;
//     res.set_content(R"({"content":[]})", "application/json");
//   });
//   tessaro::HttpClient http;
//   server.route(http);                                  // production host names -> this server
//   ... call the code under test with `http` and the production address
//       ("https://api.anthropic.com/v1/messages") ...
//   auto seen = server.requests();                       // method, path, query, headers, body
//
// The certificate names the production hosts of the services (service_hosts()) plus the extra
// host names given to the constructor (for example the update host), so the client checks the
// peer exactly as in production, against the throw-away CA. To point a whole application at the
// server, give it the environment `TESSARO_TEST_CONNECT_TO=<server.connect_to_env()>` and
// `TESSARO_TEST_CA_FILE=<server.ca_file()>` (test builds only).
//
// Handlers run on the server's worker threads. A request without a matching route gets the
// fallback handler (set_fallback) or 404 with the text "no handler". A handler that must never
// answer can call `server.hang()`: it returns when the server is being destroyed.
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaro {
class HttpClient;
}

namespace tessaro::testing {

// The production API hosts of the language-model providers and the speech service.
std::vector<std::string> service_hosts();

// A throw-away certificate authority and a server certificate signed by it, made with the
// `openssl` command in a temporary folder that is removed again by the destructor.
class TestCertificates {
 public:
  explicit TestCertificates(const std::vector<std::string>& hosts);
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path ca_file() const { return folder_ / "ca.pem"; }
  std::filesystem::path cert_file() const { return folder_ / "server.pem"; }
  std::filesystem::path key_file() const { return folder_ / "server.key"; }

 private:
  std::filesystem::path folder_;
};

struct RecordedRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // raw text after '?', empty when none
  httplib::Headers headers;
  std::string body;  // as received, chunked bodies already joined
  bool chunked = false;

  std::string header(const std::string& name) const;  // "" when absent
  bool has_header(const std::string& name) const { return headers.count(name) > 0; }
};

class TlsTestServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit TlsTestServer(std::vector<std::string> extra_hosts = {});
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  int port() const { return port_; }
  std::string ca_file() const { return certificates_.ca_file().string(); }
  const std::vector<std::string>& hosts() const { return hosts_; }

  // Answer `method` + exact `path` (query not included) with `handler`.
  void on(const std::string& method, const std::string& path, Handler handler);
  void set_fallback(Handler handler);
  // Answer with a fixed status and body (content type application/json).
  void reply(const std::string& method, const std::string& path, int status, std::string body);

  std::vector<RecordedRequest> requests() const;
  void clear_requests();

  // "host:443:127.0.0.1:<port>" for every host of the certificate.
  std::vector<std::string> connect_to() const;
  std::string connect_to_env() const;  // the same, comma-separated
  // Sends every host of the certificate to this server and trusts the throw-away CA.
  void route(HttpClient& client) const;

  // For handlers that must never answer: blocks until the server is being destroyed.
  void hang();

 private:
  void dispatch(const httplib::Request& req, httplib::Response& res);

  std::vector<std::string> hosts_;
  TestCertificates certificates_;
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;

  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Handler> routes_;
  Handler fallback_;
  std::vector<RecordedRequest> requests_;

  std::mutex hang_mutex_;
  std::condition_variable hang_cv_;
  bool stopping_ = false;
};

// A loopback port on which nothing listens (bound once, then closed), for "connection refused".
int closed_loopback_port();

// Routes every service host to a port where nothing listens.
void route_to_closed_port(HttpClient& client, const std::string& ca_file);

// Reads a whole fixture file (bytes).
std::string read_file(const std::filesystem::path& path);

}  // namespace tessaro::testing
