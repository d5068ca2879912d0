/*
 * Tests how a project file named from outside the application is admitted, and how the results
 * wait until they are collected. An admitted file gets a grant, checked here by reading and
 * writing it through the ordinary file commands, and a place in the registry. A refused one comes
 * back with its path as given and a message, and leaves both grants and registry empty. The queue
 * is tested apart from the vault, with made-up results.
 */
#include "grants/outside_open.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "grants/file_commands.hpp"
#include "grants/path_policy.hpp"
#include "grants/registry.hpp"
#include "grants_fixture.hpp"

namespace tessaro::testing {
namespace {

class OutsideOpenTest : public GrantsTest {
 protected:
  void SetUp() override {
    GrantsTest::SetUp();
    open();
  }
};

TEST_F(OutsideOpenTest, AProjectFileIsGrantedAsPickedAndListed) {
  // Either case of the extension: file managers match the association's name without it.
  for (const std::string name : {"Interviews.tessaro", "LOUD.TESSARO"}) {
    SCOPED_TRACE(name);
    const fs::path file = home_ / "Films" / name;
    write(file, "{\"id\":\"a\"}");
    const OutsideOpen admitted = admit_outside_project(vault(), file);
    EXPECT_EQ(admitted.path, file.string());
    EXPECT_EQ(admitted.error, std::nullopt);
    // Granted as the open dialog grants a picked project: readable and writable.
    EXPECT_EQ(read_text_file(vault(), file.string()).value_or("refused"), "{\"id\":\"a\"}");
    // Must follow the read, because it replaces the bytes the read expects.
    EXPECT_TRUE(write_text_file(vault(), file.string(), "{}"));
  }
  EXPECT_EQ(registry_list(vault()),
            (std::vector<std::string>{(home_ / "Films" / "Interviews.tessaro").string(),
                                      (home_ / "Films" / "LOUD.TESSARO").string()}));
}

TEST_F(OutsideOpenTest, WhatIsNotAReadableProjectFileIsRefusedAndNothingGranted) {
  write(home_ / "notes.txt", "{}");
  write(home_ / "tessaro", "{}");
  fs::create_directories(home_ / "Folder.tessaro");
  // Without the pipe its case would report a missing file instead of "not a file", so a failure
  // here ends the test.
  ASSERT_EQ(::mkfifo((home_ / "Pipe.tessaro").c_str(), 0600), 0);
  write(app_data_ / "Inside.tessaro", "{}");
  const std::string unreadable = "The project file could not be read: ";
  // Messages about the name carry only the last component: Films/Relative.tessaro is refused as
  // Relative.tessaro, its extension being right but its path not absolute.
  const struct {
    fs::path path;
    std::string error;
  } cases[] = {
      {home_ / "notes.txt", "Not a Tessaro project file: notes.txt"},
      {home_ / "tessaro", "Not a Tessaro project file: tessaro"},
      {"Films/Relative.tessaro", "Not a Tessaro project file: Relative.tessaro"},
      {home_ / "Missing.tessaro", unreadable + "No such file or directory"},
      {home_ / "Folder.tessaro", unreadable + "not a file"},
      // Opened without waiting for a writer: a pipe cannot hang the application.
      {home_ / "Pipe.tessaro", unreadable + "not a file"},
      // The application's own data is never the page's, whatever is asked.
      {app_data_ / "Inside.tessaro", denied()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    const OutsideOpen refused = admit_outside_project(vault(), c.path);
    EXPECT_EQ(refused.path, c.path.string());
    EXPECT_EQ(refused.error, std::optional<std::string>(c.error));
  }
  // Checked once after the loop, so a grant or registry entry left by any of the refusals shows.
  EXPECT_TRUE(list_reachable_paths(vault()).empty());
  EXPECT_TRUE(registry_list(vault()).empty());
}

TEST_F(OutsideOpenTest, EachOpenIsTakenOnceInArrivalOrder) {
  OutsideOpens opens;
  // A refusal queues beside an accepted file and keeps its place: two results, then one more, come
  // out as a, b, c.
  opens.add({{"/a.tessaro", std::nullopt}, {"/b.txt", "no"}});
  opens.add({{"/c.tessaro", std::nullopt}});
  const auto taken = opens.take();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].path, "/a.tessaro");
  EXPECT_EQ(taken[1].error, std::optional<std::string>("no"));
  EXPECT_EQ(taken[2].path, "/c.tessaro");
  // Taking empties the queue, so a second call finds nothing to open again.
  EXPECT_TRUE(opens.take().empty());
}

}  // namespace
}  // namespace tessaro::testing
