#include "base/system_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace tessaro {
namespace {

// Messages shown to users were written with strerror's words; the shared helper must not change
// them, including for values the system does not know.
TEST(SystemErrorText, SameWordsAsStrerror) {
  for (int error : {0, ENOENT, EACCES, ENOSPC, EEXIST, EBADF, EINTR, EXDEV, -1, 9999}) {
    SCOPED_TRACE(error);
    EXPECT_EQ(system_error_text(error), std::string(std::strerror(error)));
  }
  EXPECT_EQ(system_error_text(ENOENT), "No such file or directory");
}

}  // namespace
}  // namespace tessaro
