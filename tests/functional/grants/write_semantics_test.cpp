// What a write may and may not do to the files around it, and reads that must not hang: the
// file commands against real permissions, pipes and long names.
#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "grants/file_commands.hpp"
#include "grants_fixture.hpp"

namespace tessaro::testing {
namespace {

constexpr uid_t kNobody = 65534;

class WriteSemanticsTest : public GrantsTest {
 protected:
  void SetUp() override {
    GrantsTest::SetUp();
    open();
    shoot_ = home_ / "Shoot";
    fs::create_directories(shoot_);
    grant_folder(shoot_);
  }

  // Runs `fn` as an ordinary user and answers what it returned: permissions mean nothing to
  // root. When the tests run as root, the test folder is handed to "nobody" first.
  std::string as_ordinary_user(const std::function<std::string()>& fn) {
    const bool root = ::geteuid() == 0;
    if (root) {
      for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        EXPECT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
      }
      EXPECT_EQ(::chown(root_.c_str(), kNobody, kNobody), 0);
    }
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipe_fds[0]);
      std::string answer;
      if (root &&
          (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        answer = "could not become an ordinary user";
      } else {
        answer = fn();
      }
      (void)!::write(pipe_fds[1], answer.data(), answer.size());
      ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string answer;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) answer.append(buffer, n);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return answer;
  }

  std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path shoot_;
};

std::string outcome(const Status& status) { return status ? "ok" : status.error(); }

TEST_F(WriteSemanticsTest, AFileTheUserMayNotWriteIsNotReplaced) {
  const fs::path locked = shoot_ / "Locked.tessaro";
  write(locked, "as it was");
  fs::permissions(locked, fs::perms(0444));
  const std::string answer =
      as_ordinary_user([&] { return outcome(write_text_file(vault(), locked.string(), "new")); });
  EXPECT_EQ(answer, "Failed to write file: Permission denied");
  EXPECT_EQ(read(locked), "as it was");
  EXPECT_EQ(fs::status(locked).permissions() & fs::perms::mask, fs::perms(0444));
  EXPECT_EQ(names_in(shoot_), std::vector<std::string>{"Locked.tessaro"});
}

TEST_F(WriteSemanticsTest, AFolderThatCannotBeSyncedIsReported) {
  // Write and search, no read: the new name can be made but the folder cannot be opened to
  // flush it.
  fs::permissions(shoot_, fs::perms(0300));
  const fs::path target = shoot_ / "Cut.txt";
  const std::string answer =
      as_ordinary_user([&] { return outcome(write_text_file(vault(), target.string(), "x")); });
  fs::permissions(shoot_, fs::perms(0700));
  EXPECT_EQ(answer, "Failed to write file: Permission denied");
}

TEST_F(WriteSemanticsTest, TheTemporaryFileNeverHasWiderAccessThanTheTarget) {
  const fs::path target = shoot_ / "Private.tessaro";
  write(target, "old");
  fs::permissions(target, fs::perms(0600));
  // With no umask, a temporary file made with default bits would be readable by everyone.
  const mode_t old_umask = ::umask(0);
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, shoot_.c_str(), IN_CREATE), 0);
  auto seen = std::async(std::launch::async, [&]() -> std::optional<mode_t> {
    alignas(inotify_event) char buffer[4096];
    const ssize_t n = ::read(watch, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    const auto* event = reinterpret_cast<const inotify_event*>(buffer);
    struct stat st {};
    if (::stat((shoot_ / event->name).c_str(), &st) != 0) return std::nullopt;
    return st.st_mode & 07777;
  });
  const std::string big(16 * 1024 * 1024, 'x');
  const Status written = write_text_file(vault(), target.string(), big);
  ::umask(old_umask);
  ASSERT_TRUE(written) << written.error();
  const auto mode = seen.get();
  ::close(watch);
  ASSERT_TRUE(mode) << "the temporary file was not seen";
  EXPECT_EQ(*mode & ~0600u, 0u) << std::oct << *mode;
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, fs::perms(0600));
}

TEST_F(WriteSemanticsTest, NamesUpToTheLimitCanBeWritten) {
  const std::string ascii = std::string(251, 'a') + ".txt";  // 255 bytes
  std::string accented;
  for (int i = 0; i < 125; ++i) accented += "\xC3\xA9";  // 250 bytes
  accented += ".txt";
  for (const std::string& name : {ascii, accented}) {
    const fs::path target = shoot_ / name;
    ASSERT_TRUE(write_text_file(vault(), target.string(), "first")) << name.size();
    const Status again = write_text_file(vault(), target.string(), "second");
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(read(target), "second");
  }
  EXPECT_EQ(names_in(shoot_), (std::vector<std::string>{ascii, accented}));
  EXPECT_EQ(
      write_text_file(vault(), (shoot_ / (std::string(252, 'a') + ".txt")).string(), "x").error(),
      "Failed to write file: File name too long");
}

TEST_F(WriteSemanticsTest, APipeIsRefusedInsteadOfWaitedOn) {
  const fs::path pipe = shoot_ / "interview.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto read_answer = std::async(std::launch::async, [&] {
    auto text = read_text_file(vault(), pipe.string());
    return text ? std::string("read: ") + *text : text.error();
  });
  if (read_answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Release the stuck reader so the test can end, then fail.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    read_answer.wait();
    FAIL() << "reading a pipe waited for a writer";
  }
  EXPECT_EQ(read_answer.get(), "Failed to read file: not a regular file");
  // Checking and listing it does not wait either.
  EXPECT_TRUE(check_file_exists(vault(), pipe.string()).value());
  EXPECT_EQ(list_directory(vault(), shoot_.string()).value(),
            std::vector<std::string>{pipe.string()});
}

}  // namespace
}  // namespace tessaro::testing
