// Stand-ins for Apple's codesign and spctl: shell scripts that check they were called with
// exactly the expected arguments, log every call, and refuse when a marker file says so.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "update/dmg_checks.hpp"

namespace tessaro::testing {

class SigningStandIns {
 public:
  SigningStandIns(const std::filesystem::path& folder, const std::string& team,
                  const std::string& version)
      : folder_(folder) {
    std::filesystem::create_directories(folder_);
    write_script(folder_ / "codesign", R"(
[ "$#" -eq 6 ] && [ "$1" = --verify ] && [ "$2" = --strict ] && [ "$3" = -R ] &&
  [ "$5" = -- ] && [ -f "$6" ] || { echo "stand-in codesign: unexpected arguments" >&2; exit 64; }
case "$4" in
  ')" + publisher_requirement_arg(team) + R"(')
    printf 'codesign publisher %s\n' "$6" >> "$DIR/calls.log"
    if [ -e "$DIR/refuse-publisher" ]; then
      printf '  %s: code object is not signed at all  \n\n' "$6" >&2; exit 1
    fi ;;
  ')" + version_requirement_arg(version) + R"(')
    printf 'codesign version %s\n' "$6" >> "$DIR/calls.log"
    if [ -e "$DIR/refuse-version" ]; then
      echo "$6: does not satisfy its designated Requirement" >&2; exit 3
    fi ;;
  *) echo "stand-in codesign: unknown requirement $4" >&2; exit 65 ;;
esac
exit 0
)");
    write_script(folder_ / "spctl", R"(
[ "$#" -eq 7 ] && [ "$1" = -a ] && [ "$2" = -t ] && [ "$3" = open ] && [ "$4" = --context ] &&
  [ "$5" = context:primary-signature ] && [ "$6" = -- ] && [ -f "$7" ] ||
  { echo "stand-in spctl: unexpected arguments" >&2; exit 64; }
printf 'spctl %s\n' "$7" >> "$DIR/calls.log"
if [ -e "$DIR/refuse-spctl" ]; then
  printf '%s: rejected\nsource=Unnotarized Developer ID\n' "$7" >&2; exit 3
fi
exit 0
)");
    tools_ = SigningTools{folder_ / "codesign", folder_ / "spctl", team};
  }

  ~SigningStandIns() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  SigningStandIns(const SigningStandIns&) = delete;
  SigningStandIns& operator=(const SigningStandIns&) = delete;

  const SigningTools& tools() const { return tools_; }
  void refuse(const char* which) { std::ofstream(folder_ / (std::string("refuse-") + which)); }

  // One line per call: "codesign publisher <file>", "spctl <file>", "codesign version <file>".
  std::string calls() const {
    std::ifstream in(folder_ / "calls.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  // Written out here rather than taken from the code under test, so a changed requirement
  // text fails the tests.
  static std::string publisher_requirement_arg(const std::string& team) {
    return "=anchor apple generic and certificate leaf[subject.OU] = \"" + team + "\"";
  }
  static std::string version_requirement_arg(const std::string& version) {
    return "=identifier \"Tessaro_" + version + "_aarch64\"";
  }

  void write_script(const std::filesystem::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\nDIR='" << folder_.string() << "'\n" << body;
    ::chmod(path.c_str(), 0755);
  }

  std::filesystem::path folder_;
  SigningTools tools_;
};

}  // namespace tessaro::testing
