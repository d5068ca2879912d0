// A throw-away home folder with the application's data folder inside it, as on a real system.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "grants/vault.hpp"

namespace tessaro::testing {

namespace fs = std::filesystem;

class GrantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaro-grants-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so it needs the string's own writable buffer.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // The temporary folder may itself be reached through a link. Tests compare against resolved
    // paths, so the root is resolved once here.
    root_ = fs::canonical(pattern);
    home_ = root_ / "home";
    app_data_ = home_ / ".local" / "share" / "com.tessaro.editor";
    fs::create_directories(home_);
  }

  void TearDown() override {
    // With an error code the cleanup does not throw if something cannot be removed.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path store_file() const { return app_data_ / "state" / "access.json"; }

  // Opening again replaces the vault, as a restart would, and leaves references from an earlier
  // call dangling.
  Vault& open() {
    auto opened = open_vault_bounded(app_data_, home_);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    // There is no vault to return a reference to, so the test cannot go on.
    if (!opened) std::abort();
    vault_ = std::move(*opened);
    return *vault_;
  }

  Vault& vault() { return *vault_; }

  static void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // A failed ASSERT leaves only this helper; the calling test continues.
  void grant_file(const fs::path& p, bool read_only = false) {
    ASSERT_TRUE(grant_capable(vault(), p, false, read_only));
  }
  void grant_folder(const fs::path& p) { ASSERT_TRUE(grant_capable(vault(), p, true, false)); }

  fs::path root_;
  fs::path home_;
  fs::path app_data_;
  std::unique_ptr<Vault> vault_;
};

}  // namespace tessaro::testing
