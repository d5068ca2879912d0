#include "platform/tool_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/system_error.hpp"

extern char** environ;

namespace tessaro::platform {

namespace {

// Closes the descriptors it holds however the run ends.
struct Fd {
  int fd = -1;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

struct SpawnActions {
  posix_spawn_file_actions_t actions;
  bool ready = false;
  ~SpawnActions() {
    if (ready) posix_spawn_file_actions_destroy(&actions);
  }
};

// Adds what fits under the limit; the first piece that does not fit ends the text with the note.
void keep_capped(std::string& text, std::string_view piece) {
  const std::size_t note = std::char_traits<char>::length(kToolOutputCutNote);
  if (text.size() > kToolOutputLimit) return;  // already cut: the note is in place
  const std::size_t room = kToolOutputLimit - text.size();
  if (piece.size() <= room) {
    text.append(piece);
    return;
  }
  text.append(piece.substr(0, room));
  text.append(kToolOutputCutNote, note);
}

// Reads both pipes until each reaches end of file. Polling both means a child that fills one
// pipe while we wait on the other can never deadlock with us.
Status drain(Fd& out_fd, Fd& err_fd, std::string& out, std::string& err) {
  std::array<char, 16384> buffer;
  while (out_fd.fd >= 0 || err_fd.fd >= 0) {
    pollfd fds[2] = {{out_fd.fd, POLLIN, 0}, {err_fd.fd, POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);  // negative descriptors are skipped by poll
    if (ready < 0) {
      if (errno == EINTR) continue;
      return fail(system_error_text(errno));
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        keep_capped(i == 0 ? out : err,
                    std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        (i == 0 ? out_fd : err_fd).reset();
      }
    }
  }
  return ok();
}

// The tools running now, by process group. Child processes belong to the whole process, so this
// list does too.
struct RunningTools {
  std::mutex mutex;
  std::unordered_set<pid_t> groups;
  bool stopped = false;
};

RunningTools& running_tools() {
  static RunningTools tools;
  return tools;
}

}  // namespace

void ToolStop::stop() {
  std::lock_guard guard(mutex_);
  stopped_ = true;
  if (group_ > 0) ::kill(-group_, SIGKILL);
}

bool ToolStop::stopped() {
  std::lock_guard guard(mutex_);
  return stopped_;
}

// The run's side of a ToolStop: the group is known only between its start and its reaping, so a
// kill never reaches a number the system has given to another process since.
struct ToolStopAccess {
  static bool attach(ToolStop* stop, pid_t group) {
    if (stop == nullptr) return true;
    std::lock_guard guard(stop->mutex_);
    stop->group_ = group;
    if (stop->stopped_) ::kill(-group, SIGKILL);
    return !stop->stopped_;
  }
  static bool stopped_before(ToolStop* stop) {
    if (stop == nullptr) return false;
    std::lock_guard guard(stop->mutex_);
    return stop->stopped_;
  }
  static void detach(ToolStop* stop) {
    if (stop == nullptr) return;
    std::lock_guard guard(stop->mutex_);
    stop->group_ = -1;
  }
};

void stop_all_tools() {
  RunningTools& tools = running_tools();
  std::lock_guard guard(tools.mutex);
  tools.stopped = true;
  // The whole group: a tool's own children (a shell script's commands) hold its output pipes
  // open, and the run ends only when they are closed.
  for (pid_t group : tools.groups) ::kill(-group, SIGKILL);
}

namespace {

Result<ToolOutput> run(const std::filesystem::path& program, const std::vector<std::string>& args,
                       int input_fd, ToolStop* stop = nullptr, int niceness = 0) {
  if (ToolStopAccess::stopped_before(stop)) return fail("the run was stopped");
  // Close-on-exec everywhere, so a child started by another thread at the same moment never
  // inherits our pipe ends (which would keep them open and hang the read loop).
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return fail(system_error_text(errno));
  Fd out_read{out_pipe[0]}, out_write{out_pipe[1]};
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return fail(system_error_text(errno));
  Fd err_read{err_pipe[0]}, err_write{err_pipe[1]};

  SpawnActions spawn;
  if (int rc = posix_spawn_file_actions_init(&spawn.actions); rc != 0)
    return fail(system_error_text(rc));
  spawn.ready = true;
  int rc = posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&spawn.actions, out_write.fd, 1);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&spawn.actions, err_write.fd, 2);
  if (rc != 0) return fail(system_error_text(rc));
  // A copy numbered above the target: duplicating it onto the target then clears close-on-exec
  // for the tool alone, and the standard streams put in place before cannot overwrite it.
  Fd input;
  if (input_fd >= 0) {
    input.fd = ::fcntl(input_fd, F_DUPFD_CLOEXEC, kToolInputFd + 1);
    if (input.fd < 0) return fail(system_error_text(errno));
    rc = posix_spawn_file_actions_adddup2(&spawn.actions, input.fd, kToolInputFd);
    if (rc != 0) return fail(system_error_text(rc));
  }

  posix_spawnattr_t attributes;
  if (rc = posix_spawnattr_init(&attributes); rc != 0) return fail(system_error_text(rc));
  struct AttributesGuard {
    posix_spawnattr_t* attributes;
    ~AttributesGuard() { posix_spawnattr_destroy(attributes); }
  } attributes_guard{&attributes};
  rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  if (rc == 0) rc = posix_spawnattr_setpgroup(&attributes, 0);
  if (rc != 0) return fail(system_error_text(rc));

  const std::string program_text = program.string();
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program_text.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  RunningTools& tools = running_tools();
  {
    // Started under the lock, so a stop either comes before (and nothing starts) or sees it.
    std::lock_guard guard(tools.mutex);
    if (tools.stopped) return fail("the application is closing");
    // posix_spawn (not posix_spawnp): the program is an exact path, never looked up in PATH.
    rc = ::posix_spawn(&pid, program_text.c_str(), &spawn.actions, &attributes, argv.data(),
                       environ);
    if (rc != 0) return fail(system_error_text(rc));
    tools.groups.insert(pid);
  }
  // Set before the tool has started its threads (they take its priority as they start).
  if (niceness != 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), niceness);
  ToolStopAccess::attach(stop, pid);
  out_write.reset();
  err_write.reset();
  input.reset();

  ToolOutput output;
  Status drained = drain(out_read, err_read, output.out, output.err);
  // On a read failure the child may be blocked writing; closed pipes end that with SIGPIPE.
  out_read.reset();
  err_read.reset();

  {
    // Forgotten while the child is still unreaped, so its number cannot be anyone else's yet.
    std::lock_guard guard(tools.mutex);
    tools.groups.erase(pid);
  }
  ToolStopAccess::detach(stop);
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) return fail(system_error_text(errno));
  if (!drained) return fail(std::move(drained.error()));

  if (WIFEXITED(status)) {
    output.exited = true;
    output.exit_code = WEXITSTATUS(status);
  }
  return output;
}

}  // namespace

Result<ToolOutput> run_tool(const std::filesystem::path& program,
                            const std::vector<std::string>& args) {
  return run(program, args, -1);
}

Result<ToolOutput> run_tool(const std::filesystem::path& program,
                            const std::vector<std::string>& args, int input_fd) {
  if (input_fd < 0) return fail(system_error_text(EBADF));
  return run(program, args, input_fd);
}

Result<ToolOutput> run_tool(const std::filesystem::path& program,
                            const std::vector<std::string>& args, int input_fd, ToolStop& stop,
                            int niceness) {
  if (input_fd < 0) return fail(system_error_text(EBADF));
  return run(program, args, input_fd, &stop, niceness);
}

}  // namespace tessaro::platform
