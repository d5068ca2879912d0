/*
 * Runs an HTTPS server on a loopback port, with a throw-away certificate authority made by the
 * openssl command, and steers clients to it. The constructor builds the host list, the
 * certificates and the server in that order, then listens on its own thread. route() gives a
 * client the host mappings and the CA file. Each request reaches dispatch(), which records it and
 * then runs the matching route, the fallback or a 404. Routes, fallback and recorded requests
 * share one mutex because server threads and the test thread both use them; hang() has a separate
 * one for shutdown.
 */
#include "support/tls_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "net/http_client.hpp"

namespace tessaro::testing {

namespace fs = std::filesystem;

std::vector<std::string> service_hosts() {
  return {"api.anthropic.com", "api.openai.com", "generativelanguage.googleapis.com",
          "api.assemblyai.com", "cdn.assemblyai.com"};
}

namespace {

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Throws on any non-zero exit, so a failed step stops the setup at once instead of surfacing later
// as a TLS error.
void run(const std::string& command) {
  // openssl chatters on stderr even when it succeeds; keep test output readable.
  const std::string line = command + " >/dev/null 2>&1";
  if (std::system(line.c_str()) != 0) {
    throw std::runtime_error("test certificate command failed: " + command);
  }
}

}  // namespace

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TestCertificates::TestCertificates(const std::vector<std::string>& hosts) {
  // mkdtemp replaces the XXXXXX in place, so it needs this writable string, which afterwards holds
  // the real folder name.
  std::string pattern = (fs::temp_directory_path() / "tessaro-tls-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;

  std::string names;
  // Two hosts a.test and b.test give "DNS:a.test,DNS:b.test".
  for (const auto& host : hosts) names += (names.empty() ? "DNS:" : ",DNS:") + host;
  {
    // The inner scope closes the stream, so the file is fully written before openssl reads it.
    std::ofstream ext(folder_ / "server.ext");
    ext << "[ext]\nsubjectAltName=" << names << "\nbasicConstraints=CA:FALSE\n"
        << "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n";
  }
  // -nodes leaves the private keys unencrypted, so openssl doesn't stop to ask for a passphrase.
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  run("openssl req -x509" + ec + " -keyout " + quoted(folder_ / "ca.key") + " -out " +
      quoted(ca_file()) +
      " -days 2 -subj '/CN=Tessaro Test CA' -addext 'basicConstraints=critical,CA:TRUE'"
      " -addext 'keyUsage=critical,keyCertSign,cRLSign'");
  run("openssl req -new" + ec + " -keyout " + quoted(key_file()) + " -out " +
      quoted(folder_ / "server.csr") + " -subj '/CN=tessaro-test-server'");
  // The host names come from server.ext, not from the signing request, so dropping -extfile would
  // leave a certificate that matches none of the hosts.
  run("openssl x509 -req -in " + quoted(folder_ / "server.csr") + " -CA " + quoted(ca_file()) +
      " -CAkey " + quoted(folder_ / "ca.key") + " -CAcreateserial -days 2 -out " +
      quoted(cert_file()) + " -extfile " + quoted(folder_ / "server.ext") + " -extensions ext");
}

TestCertificates::~TestCertificates() {
  // With an error_code, remove_all reports a failed removal without throwing, which a destructor
  // must not do.
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::string RecordedRequest::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

namespace {

std::vector<std::string> with_extra(std::vector<std::string> extra) {
  auto hosts = service_hosts();
  hosts.insert(hosts.end(), extra.begin(), extra.end());
  return hosts;
}

}  // namespace

TlsTestServer::TlsTestServer(std::vector<std::string> extra_hosts)
    : hosts_(with_extra(std::move(extra_hosts))),
      certificates_(hosts_),
      server_(certificates_.cert_file().c_str(), certificates_.key_file().c_str()) {
  if (!server_.is_valid()) throw std::runtime_error("the test HTTPS server did not start");
  // One handler takes every path for each method registered below; dispatch() does the routing, so
  // tests can add routes while the server runs.
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    dispatch(req, res);
  };
  server_.Get(".*", handler);
  server_.Post(".*", handler);
  server_.Put(".*", handler);
  server_.Patch(".*", handler);
  server_.Delete(".*", handler);
  server_.Options(".*", handler);
  // Idle keep-alive connections would hold a worker (and the destructor) for seconds.
  server_.set_keep_alive_timeout(1);
  // Binding before the thread starts makes the port known here, and the wait below returns only
  // once the server is running.
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test HTTPS server found no port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TlsTestServer::~TlsTestServer() {
  {
    // The flag is set and announced before the server stops. A handler still blocked in hang()
    // would otherwise keep its worker busy and the join below would not return.
    std::lock_guard guard(hang_mutex_);
    stopping_ = true;
  }
  hang_cv_.notify_all();
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

// A second call for the same method and path replaces the handler, and the next request sees it.
void TlsTestServer::on(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard guard(mutex_);
  routes_[{method, path}] = std::move(handler);
}

void TlsTestServer::set_fallback(Handler handler) {
  std::lock_guard guard(mutex_);
  fallback_ = std::move(handler);
}

void TlsTestServer::reply(const std::string& method, const std::string& path, int status,
                          std::string body) {
  // The body moves into the handler, which outlives this call and may answer many requests. It is
  // sent as JSON whatever it contains.
  on(method, path,
     [status, body = std::move(body)](const httplib::Request&, httplib::Response& res) {
       res.status = status;
       res.set_content(body, "application/json");
     });
}

// Returns a copy, so the caller can go through it while further requests are being recorded.
std::vector<RecordedRequest> TlsTestServer::requests() const {
  std::lock_guard guard(mutex_);
  return requests_;
}

void TlsTestServer::clear_requests() {
  std::lock_guard guard(mutex_);
  requests_.clear();
}

std::vector<std::string> TlsTestServer::connect_to() const {
  std::vector<std::string> out;
  for (const auto& host : hosts_) out.push_back(host + ":443:127.0.0.1:" + std::to_string(port_));
  return out;
}

std::string TlsTestServer::connect_to_env() const {
  std::string out;
  for (const auto& entry : connect_to()) out += (out.empty() ? "" : ",") + entry;
  return out;
}

void TlsTestServer::route(HttpClient& client) const {
  client.set_test_endpoints(connect_to(), ca_file());
}

void TlsTestServer::hang() {
  std::unique_lock lock(hang_mutex_);
  // The predicate covers both a stop that came before the wait and spurious wake-ups.
  hang_cv_.wait(lock, [this] { return stopping_; });
}

void TlsTestServer::dispatch(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest recorded;
  recorded.method = req.method;
  auto question = req.target.find('?');
  recorded.path = req.target.substr(0, question);
  // "/a?x=1" splits into "/a" and "x=1". Without a question mark, npos + 1 wraps to 0 and would
  // copy the whole target into the query, hence the check.
  recorded.query = question == std::string::npos ? "" : req.target.substr(question + 1);
  for (const auto& [name, value] : req.headers) {
    // httplib adds the peer's address as a header of its own; it was not sent.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
        name == "LOCAL_PORT") {
      continue;
    }
    recorded.headers.emplace(name, value);
  }
  recorded.body = req.body;
  recorded.chunked = req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;

  // The handler is copied out and runs after the lock is released. Otherwise one blocked in hang()
  // would also block requests(), on() and every other request.
  Handler handler;
  {
    std::lock_guard guard(mutex_);
    // Recorded before the handler runs, so a request that hangs is listed too.
    requests_.push_back(recorded);
    auto it = routes_.find({req.method, recorded.path});
    if (it != routes_.end()) {
      handler = it->second;
    } else {
      handler = fallback_;
    }
  }
  if (handler) {
    handler(req, res);
  } else {
    res.status = 404;
    res.set_content("no handler", "text/plain");
  }
}

int closed_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reads back into addr.
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  int port = ntohs(addr.sin_port);
  ::close(fd);  // never listened: connecting is refused
  return port;
}

void route_to_closed_port(HttpClient& client, const std::string& ca_file) {
  const int port = closed_loopback_port();
  std::vector<std::string> entries;
  for (const auto& host : service_hosts()) {
    entries.push_back(host + ":443:127.0.0.1:" + std::to_string(port));
  }
  client.set_test_endpoints(entries, ca_file);
}

}  // namespace tessaro::testing
