// Events pushed from the core to the page by name. Safe to call from any thread.
#pragma once

#include <string>

#include "base/json.hpp"

namespace tessaro::platform {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(const std::string& name, const Json& payload) = 0;
};

}  // namespace tessaro::platform
