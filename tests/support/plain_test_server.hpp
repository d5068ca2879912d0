// A plain-HTTP server on 127.0.0.1, as servers on the editor's own machine are: it answers every
// POST with the current reply and records what it received, a multipart form's parts included.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaro::testing {

struct SeenPart {
  std::string name, filename, content_type, content;
};

struct Seen {
  std::string method, path, body;
  httplib::Headers headers;
  std::vector<SeenPart> parts;  // by name; parts of one name in the order sent
};

class PlainServer {
 public:
  PlainServer() {
    server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock guard(mutex_);
      Seen seen{req.method, req.path, req.body, req.headers, {}};
      for (const auto& [name, file] : req.files) {
        seen.parts.push_back({file.name, file.filename, file.content_type, file.content});
      }
      seen_.push_back(std::move(seen));
      arrived_.notify_all();
      released_.wait(guard, [this] { return !holding_; });
      res.status = status_;
      for (const auto& [name, value] : headers_) res.set_header(name, value);
      res.set_content(body_, content_type_);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Stopping a server whose loop has not started yet would leave the loop running.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~PlainServer() {
    release();
    server_.stop();
    thread_.join();
  }
  void reply(int status, std::string body, std::string content_type = "application/json",
             httplib::Headers headers = {}) {
    std::lock_guard guard(mutex_);
    status_ = status;
    body_ = std::move(body);
    content_type_ = std::move(content_type);
    headers_ = std::move(headers);
  }
  // Answers wait, once their request is recorded, until release().
  void hold() {
    std::lock_guard guard(mutex_);
    holding_ = true;
  }
  void release() {
    std::lock_guard guard(mutex_);
    holding_ = false;
    released_.notify_all();
  }
  // Waits until `count` requests have arrived.
  void wait_for_requests(std::size_t count) {
    std::unique_lock guard(mutex_);
    arrived_.wait(guard, [&] { return seen_.size() >= count; });
  }
  std::vector<Seen> seen() {
    std::lock_guard guard(mutex_);
    return seen_;
  }
  std::string base(const std::string& host = "127.0.0.1") const {
    return "http://" + host + ":" + std::to_string(port_);
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
  int status_ = 200;
  std::string body_ = "{}";
  std::string content_type_ = "application/json";
  httplib::Headers headers_;
  bool holding_ = false;
  std::condition_variable arrived_, released_;
};

}  // namespace tessaro::testing
