// Hands the verified disk image to the system, once.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.hpp"
#include "platform/opener.hpp"
#include "update/pending_open.hpp"

namespace tessaro {

// "file://" URI of an absolute path, every byte outside the unreserved set percent-encoded.
std::string file_uri(const std::filesystem::path& path);

// Takes the waiting path (whatever happens next, it is consumed) and opens it.
Status open_downloaded_update(PendingOpen& pending, platform::Opener& opener);

}  // namespace tessaro
