// Granted media cut by the real ffmpeg of the build machine, and the query the page sends for a
// range of it.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "../grants/grants_fixture.hpp"
#include "platform/tool_runner.hpp"

namespace tessaro::testing {

inline std::string percent_encoded(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

inline std::string query(const fs::path& p, const std::string& start, const std::string& end) {
  return "path=" + percent_encoded(p.string()) + "&start=" + start + "&end=" + end;
}

class PreviewMediaTest : public GrantsTest {
 protected:
  void SetUp() override {
    GrantsTest::SetUp();
    open();
    ffmpeg_ = TESSARO_TEST_FFMPEG;
    ASSERT_FALSE(ffmpeg_.empty()) << "ffmpeg was not found when the build was configured";
  }

  // Runs ffmpeg quietly, overwriting its output, with `args`.
  void make(std::vector<std::string> args) {
    args.insert(args.begin(), {"-v", "error", "-y"});
    auto run = platform::run_tool(ffmpeg_, args);
    ASSERT_TRUE(run && run->exit_code == 0) << (run ? run->err : run.error());
  }

  // A stand-in for ffmpeg that renames a decoy playlist over `target`, then writes what it
  // reads from the descriptor it was handed as the cut (its last argument).
  fs::path renaming_stand_in(const fs::path& target) {
    const fs::path decoy = target.parent_path() / "decoy.mov";
    write(decoy, "#EXTM3U\n");
    const fs::path stand_in = root_ / "bin" / "ffmpeg";
    write(stand_in,
          "#!/bin/sh\nmv -f '" + decoy.string() + "' '" + target.string() +
              "'\nfor a in \"$@\"; do last=\"$a\"; done\ncat /dev/fd/3 > \"${last#file:}\"\n");
    fs::permissions(stand_in, fs::perms::owner_all);
    return stand_in;
  }

  fs::path ffmpeg_;
};

}  // namespace tessaro::testing
