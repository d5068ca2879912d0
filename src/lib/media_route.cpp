/*
 * Answers the page's requests for media files. The query is decoded to a path, the vault decides
 * whether the file may be opened, and the range header picks the bytes. The response then carries
 * either an open descriptor with offset and length, or a status and message.
 */
#include "lib/media_route.hpp"

#include <utility>

#include "grants/media_file.hpp"
#include "lib/scheme_call.hpp"

namespace tessaro {

namespace {

platform::MediaResponse refusal(int status, std::string message) {
  platform::MediaResponse response;
  response.status = status;
  response.message = std::move(message);
  return response;
}

}  // namespace

std::optional<std::string> media_path_of_query(std::string_view query) {
  constexpr std::string_view kKey = "path=";
  if (!query.starts_with(kKey)) return std::nullopt;
  const std::string_view value = query.substr(kKey.size());
  // One parameter only: a second one could not be told apart from a path that holds "&".
  if (value.find('&') != std::string_view::npos) return std::nullopt;
  // Decoded after the "&" check, so a name holding "&" can still be sent as "%26".
  auto path = percent_decode(value);
  // A zero byte would end the name early in system calls, which would then open another path.
  if (!path || path->empty() || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

platform::MediaResponse answer_media(const Vault& vault, std::string_view query,
                                     std::string_view range_header) {
  auto path = media_path_of_query(query);
  if (!path) return refusal(400, "The media address names no file");
  auto opened = open_granted_media(vault, *path);
  if (!opened.file) return refusal(opened.refusal.status, std::move(opened.refusal.message));
  MediaFile& file = *opened.file;
  const RangeChoice choice = choose_range(range_header, file.size());
  if (choice.kind == RangeKind::unsatisfiable) {
    platform::MediaResponse response = refusal(416, "The requested bytes lie beyond the file");
    // The size is still given, so the answer can state how long the file is.
    response.size = file.size();
    return response;
  }
  platform::MediaResponse response;
  response.status = choice.kind == RangeKind::partial ? 206 : 200;
  response.content_type = file.content_type();
  response.size = file.size();
  response.offset = choice.kind == RangeKind::partial ? choice.range.first : 0;
  response.length = choice.kind == RangeKind::partial ? choice.range.length() : file.size();
  // Hands the descriptor over to the response, after the size and type have been read from the
  // file.
  response.fd = file.release();
  return response;
}

}  // namespace tessaro
