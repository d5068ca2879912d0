// The system opener on Linux: GIO's default handler for a URI.
#pragma once

#include "platform/opener.hpp"

namespace tessaro::platform {

class GioOpener final : public Opener {
 public:
  Status open_uri(const std::string& uri) override;
};

}  // namespace tessaro::platform
