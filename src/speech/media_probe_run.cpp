// The effectful half of the probe: the grant check, the descriptor and the tool run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/utf8.hpp"
#include "grants/path_checks.hpp"
#include "platform/tool_runner.hpp"
#include "speech/media_probe.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnreadableMediaMessage = "The media file could not be read.";

}  // namespace

fs::path ffprobe_beside(const fs::path& ffmpeg) { return ffmpeg.parent_path() / "ffprobe"; }

Result<MediaFacts> probe_media(const Vault& vault, const fs::path& ffprobe, std::string_view path,
                               std::ostream& log) {
  auto resolved = validate_path_exists(vault, path);
  if (!resolved) return fail(resolved.error());
  // The tool reads the file this check opened, whatever is renamed over the path meanwhile; a
  // pipe is opened without waiting for a writer and refused below.
  const int fd =
      ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return fail("Path is not a regular file");
  }
  auto run = platform::run_tool(ffprobe, probe_arguments(platform::kToolInputPath), fd);
  ::close(fd);
  if (!run || !run->exited || run->exit_code != 0) {
    log << "[ffprobe] probe failed: " << (run ? lossy_utf8(run->err) : run.error()) << "\n"
        << std::flush;
    return fail(std::string(kUnreadableMediaMessage));
  }
  auto facts = read_probe_answer(run->out, log);
  if (!facts) {
    log << "[ffprobe] " << facts.error() << "\n" << std::flush;
    return fail(std::string(kUnreadableMediaMessage));
  }
  return facts;
}

}  // namespace tessaro
