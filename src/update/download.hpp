// Downloads a release's disk image, proves it (digest, publisher's signature, version) and
// only then moves it into the Downloads folder and leaves it waiting to be opened.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "net/http_client.hpp"
#include "platform/events.hpp"
#include "update/dmg_checks.hpp"
#include "update/pending_open.hpp"
#include "update/version.hpp"

namespace tessaro {

// Payload of "update://progress".
struct DownloadProgress {
  std::uint64_t downloaded = 0;
  std::uint64_t total = 0;  // the announced length, 0 when none was announced
};

inline constexpr const char* kUpdateProgressEvent = "update://progress";

// Everything the download reaches outside its arguments. The folders are looked up by the
// caller (their failures are reported at the step that needs them).
struct DownloadContext {
  HttpClient& http;
  platform::EventSink& events;
  PendingOpen& pending;
  Result<std::filesystem::path> app_data_folder;
  Result<std::filesystem::path> downloads_folder;
  SigningTools tools;
  VersionNumbers running;
  // A transfer that moves no byte for this long is ended as a stream error.
  std::chrono::seconds stall_limit{120};
};

// "Tessaro_<a>.<b>.<c>.dmg" from the first three numbers, missing ones written as 0.
std::string final_file_name(const VersionNumbers& claimed);

// "downloading-<process id>.part".
std::string part_file_name();

// The checks of a download's arguments before anything is touched or sent: the address, the
// digest, the version's form, and that the version is newer than `running`.
Status check_download_arguments(std::string_view url, std::string_view expected_sha256,
                                std::string_view expected_version, const VersionNumbers& running);

Result<std::filesystem::path> download_verified_dmg(DownloadContext& context, std::string_view url,
                                                    std::string_view expected_sha256,
                                                    std::string_view expected_version);

}  // namespace tessaro
