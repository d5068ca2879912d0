// Hands a file or link to the system's default application.
#pragma once

#include <string>

#include "base/result.hpp"

namespace tessaro::platform {

class Opener {
 public:
  virtual ~Opener() = default;
  virtual Status open_uri(const std::string& uri) = 0;
};

}  // namespace tessaro::platform
