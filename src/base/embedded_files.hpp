// The interface's files, embedded into the executable at build time.
#pragma once

#include <optional>
#include <string_view>

namespace tessaro {

struct EmbeddedFile {
  std::string_view path;  // relative, with "/" separators, e.g. "index.html"
  std::string_view data;
};

// Null when no file of that path was embedded. Defined by the generated embedding unit.
std::optional<EmbeddedFile> find_embedded_file(std::string_view path);

}  // namespace tessaro
