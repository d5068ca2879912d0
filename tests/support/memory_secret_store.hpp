// A key store kept in memory, for tests: counts its calls and can be told to fail.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/secret_store.hpp"

namespace tessaro {

// Items are keyed by service and account together. Every method takes the one mutex, so a test may
// inspect or change the store while other threads use it.
class MemorySecretStore final : public platform::SecretStore {
 public:
  Result<std::optional<std::string>> get(std::string_view service,
                                         std::string_view account) override {
    std::lock_guard guard(mutex_);
    // Counted before the failure check, so failed reads are included; set() does the same for
    // writes.
    ++gets_;
    if (read_error_) return fail(*read_error_);
    auto it = items_.find({std::string(service), std::string(account)});
    // A missing item is a success with an empty optional, which callers can tell apart from a
    // failed read.
    if (it == items_.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }

  Status set(std::string_view service, std::string_view account, std::string_view value) override {
    std::lock_guard guard(mutex_);
    ++sets_;
    // A failed write returns before the map is touched, so the earlier value stays.
    if (write_error_) return fail(*write_error_);
    items_[{std::string(service), std::string(account)}] = std::string(value);
    return ok();
  }

  // Test controls.
  void put(std::string service, std::string account, std::string value) {
    // Seeds an item without raising the set count and works even while writes are told to fail.
    std::lock_guard guard(mutex_);
    items_[{std::move(service), std::move(account)}] = std::move(value);
  }
  std::optional<std::string> item(const std::string& service, const std::string& account) const {
    std::lock_guard guard(mutex_);
    auto it = items_.find({service, account});
    if (it == items_.end()) return std::nullopt;
    return it->second;
  }
  // The message applies to every later get() until std::nullopt is passed.
  void fail_reads(std::optional<std::string> message) {
    std::lock_guard guard(mutex_);
    read_error_ = std::move(message);
  }
  void fail_writes(std::optional<std::string> message) {
    std::lock_guard guard(mutex_);
    write_error_ = std::move(message);
  }
  int gets() const {
    std::lock_guard guard(mutex_);
    return gets_;
  }
  int sets() const {
    std::lock_guard guard(mutex_);
    return sets_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> items_;
  std::optional<std::string> read_error_;
  std::optional<std::string> write_error_;
  int gets_ = 0;
  int sets_ = 0;
};

}  // namespace tessaro
