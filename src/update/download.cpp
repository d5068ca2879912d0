#include "update/download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>

#include "base/fd_write.hpp"
#include "base/progress_throttle.hpp"
#include "base/system_error.hpp"
#include "net/reason_phrase.hpp"
#include "update/manifest.hpp"
#include "update/sha256.hpp"
#include "update/update_client.hpp"

namespace tessaro {

namespace {

namespace fs = std::filesystem;

// The part file while it is being written; removed unless released to the final name.
class PartFile {
 public:
  explicit PartFile(fs::path path) : path_(std::move(path)) {}
  ~PartFile() {
    close();
    if (created_ && !kept_) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }

  Status create() {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return fail(system_error_text(errno));
    created_ = true;
    return ok();
  }

  Status write_all(std::string_view piece) { return tessaro::write_all(fd_, piece); }

  // Written bytes reach the disk before the file is checked and moved, so a crash right after
  // the move cannot leave a verified name on unwritten data.
  Status flush_and_close() {
    if (::fsync(fd_) != 0) return fail(system_error_text(errno));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail(system_error_text(errno));
    return ok();
  }

  bool created() const { return created_; }
  const fs::path& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  fs::path path_;
  int fd_ = -1;
  bool created_ = false;
  bool kept_ = false;
};

// Moves the verified file to its final name. Across file systems a rename cannot work; the
// file is then copied beside the target and renamed there, so the final name still appears
// only when complete.
Status move_into_place(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (!error) return ok();
  if (error != std::errc::cross_device_link) return fail(error.message());
  const fs::path temporary = to.parent_path() / (to.filename().string() + "." + part_file_name());
  fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
  if (!error) fs::rename(temporary, to, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return fail(error.message());
  }
  fs::remove(from, error);
  return ok();
}

}  // namespace

std::string final_file_name(const VersionNumbers& claimed) {
  std::string name = "Tessaro_";
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) name += '.';
    name += std::to_string(i < claimed.size() ? claimed[i] : 0);
  }
  return name + ".dmg";
}

std::string part_file_name() { return "downloading-" + std::to_string(::getpid()) + ".part"; }

Status check_download_arguments(std::string_view url, std::string_view expected_sha256,
                                std::string_view expected_version, const VersionNumbers& running) {
  if (auto address = parse_update_url(url); !address) return fail(std::move(address.error()));
  if (auto digest = normalize_sha256(expected_sha256); !digest) {
    return fail(std::move(digest.error()));
  }
  auto claimed = parse_claimed_version(expected_version);
  if (!claimed) return fail(std::move(claimed.error()));
  return require_strictly_newer(*claimed, running);
}

Result<fs::path> download_verified_dmg(DownloadContext& context, std::string_view url,
                                       std::string_view expected_sha256,
                                       std::string_view expected_version) {
  // 1. Every value is checked before anything is touched or sent.
  auto address = parse_update_url(url);
  if (!address) return fail(std::move(address.error()));
  auto expected_digest = normalize_sha256(expected_sha256);
  if (!expected_digest) return fail(std::move(expected_digest.error()));
  auto claimed = parse_claimed_version(expected_version);
  if (!claimed) return fail(std::move(claimed.error()));
  if (auto newer = require_strictly_newer(*claimed, context.running); !newer) {
    return fail(std::move(newer.error()));
  }

  // Every download of this process uses the same part file: a second one waits for the first
  // instead of removing and overwriting the file the first is writing and checking.
  static std::mutex part_file_mutex;
  const std::lock_guard part_file_guard(part_file_mutex);

  // 2.-4. Staging folder, a clean part-file path, the final path.
  if (!context.app_data_folder) {
    return fail("Couldn't find the app's data directory: " + context.app_data_folder.error());
  }
  const fs::path staging = *context.app_data_folder / "updates";
  std::error_code error;
  fs::create_directories(staging, error);
  if (error) return fail("Couldn't create the update staging directory: " + error.message());
  PartFile part(staging / part_file_name());
  fs::remove(part.path(), error);  // a leftover of an earlier run; failing to remove is harmless
  if (!context.downloads_folder) {
    return fail("Couldn't find the Downloads folder: " + context.downloads_folder.error());
  }
  // A fresh account may have no Downloads folder yet; the rename at the end needs one.
  fs::create_directories(*context.downloads_folder, error);
  if (error) return fail("Couldn't find the Downloads folder: " + error.message());
  const fs::path final_path = *context.downloads_folder / final_file_name(*claimed);

  // 5.-9. The transfer: each piece is written and hashed before the next one is read.
  auto client = update_client(context.http);
  if (!client) return fail("Failed to build HTTP client: " + client.error());
  HttpRequest request;
  request.url = std::move(*address);
  request.stall_timeout = context.stall_limit;

  Sha256 hash;
  DownloadProgress progress;
  // One event per piece would be tens of thousands of page scripts per gigabyte.
  ProgressThrottle throttle;
  auto report = [&] {
    context.events.emit(kUpdateProgressEvent,
                        Json{{"downloaded", progress.downloaded}, {"total", progress.total}});
  };
  std::optional<int> head_status;
  std::optional<std::string> own_failure;
  HttpStreamHandlers handlers;
  handlers.on_head = [&](const HttpResponse& head) {
    head_status = head.status;
    if (head.status < 200 || head.status > 299) return false;
    progress.total = head.content_length().value_or(0);
    std::error_code dir_error;
    fs::create_directories(part.path().parent_path(), dir_error);
    if (dir_error) {
      own_failure = "Failed to create directory: " + dir_error.message();
      return false;
    }
    if (auto created = part.create(); !created) {
      own_failure = "Failed to create part file: " + created.error();
      return false;
    }
    return true;
  };
  handlers.on_body = [&](std::string_view piece) {
    if (auto written = part.write_all(piece); !written) {
      own_failure = "Failed to write chunk: " + written.error();
      return false;
    }
    hash.update(piece);
    progress.downloaded += piece.size();
    if (throttle.should_report(ProgressThrottle::Clock::now())) report();
    return true;
  };

  auto response = client->send_streaming(std::move(request), handlers);
  if (throttle.owes_last()) report();
  if (own_failure) return fail(std::move(*own_failure));
  if (head_status && (*head_status < 200 || *head_status > 299)) {
    return fail("Download failed: HTTP " + status_line(*head_status));
  }
  if (!response) {
    if (!part.created()) return fail("Download request failed: " + response.error());
    return fail("Download stream error: " + response.error());
  }
  if (!part.created()) return fail("Download request failed: no answer arrived");
  if (auto flushed = part.flush_and_close(); !flushed) {
    return fail("Failed to flush file: " + flushed.error());
  }

  // 10.-12. The three proofs; the part file is removed (by `part`) when any of them fails.
  if (hash.finish_hex() != *expected_digest) {
    return fail("Integrity check failed: downloaded file hash did not match manifest");
  }
  if (auto authentic = verify_dmg_authenticity(context.tools, part.path()); !authentic) {
    return fail(std::move(authentic.error()));
  }
  if (auto version = verify_dmg_is_claimed_version(context.tools, part.path(), expected_version);
      !version) {
    return fail(std::move(version.error()));
  }

  // 13.-15.
  if (auto moved = move_into_place(part.path(), final_path); !moved) {
    return fail("Failed to finalize download: " + moved.error());
  }
  part.keep();
  context.pending.put(final_path);
  return final_path;
}

}  // namespace tessaro
