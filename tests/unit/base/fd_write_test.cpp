/*
 * Runs write_all on real pipes and on a descriptor that does not exist, checking the bytes that
 * arrive and the error text that comes back.
 */
#include "base/fd_write.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "base/system_error.hpp"

namespace tessaro {
namespace {

// Returns only once the write end is closed, or on a read error.
std::string drain(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

// A pipe takes at most its buffer per write, so a large payload needs the partial-write loop.
TEST(WriteAll, DeliversEveryByteThroughPartialWrites) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string payload(1 << 20, '\0');
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 31 % 251);

  std::string received;
  // The reader must run before write_all starts: nothing else empties the pipe, so a 1 MiB write
  // would block for good.
  std::thread reader([&] { received = drain(fds[0]); });
  const Status written = write_all(fds[1], payload);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);

  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(received, payload);
}

TEST(WriteAll, NothingToWriteSucceedsWithoutTouchingTheDescriptor) {
  EXPECT_TRUE(write_all(-1, ""));
}

TEST(WriteAll, FailureCarriesTheSystemText) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[1]);
  // The read end is a valid descriptor not open for writing, hence EBADF.
  const int read_only = fds[0];
  const Status written = write_all(read_only, "abc");
  ::close(read_only);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), system_error_text(EBADF));
}

}  // namespace
}  // namespace tessaro
