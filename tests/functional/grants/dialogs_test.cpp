/*
 * The tests queue answers for a scripted dialog, call pick_open or pick_save, and then compare
 * three things: the JSON returned, the request the dialog was shown, and the grants left in the
 * vault's store. An answer has to be queued before the call that uses it up. Option parsing and
 * the building of a request are tested on their own, without showing a dialog. The vault is opened
 * in SetUp, so each test starts with it ready.
 */
#include "grants/file_dialogs.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "grants/store_file.hpp"
#include "grants_fixture.hpp"

namespace tessaro::testing {
namespace {

using platform::DialogAnswer;
using platform::DialogRequest;

// Answers dialogs from a script and remembers what it was asked to show.
class ScriptedDialogs : public platform::Dialogs {
 public:
  // Needs an entry for every dialog shown, since front() on an empty deque is undefined.
  std::deque<DialogAnswer> answers;
  // In the order of the calls, so at(0) is the first dialog of the test.
  std::vector<DialogRequest> shown;

  DialogAnswer show(const DialogRequest& request) override {
    shown.push_back(request);
    DialogAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
};

DialogAnswer picked(std::vector<fs::path> paths) {
  DialogAnswer a;
  a.outcome = DialogAnswer::Outcome::picked;
  // A usable entry has a path and an empty text. An empty list gives a picked answer with no
  // entries, which differs from a cancel.
  for (auto& p : paths) a.entries.push_back({p, ""});
  return a;
}

class DialogsTest : public GrantsTest {
 protected:
  void SetUp() override {
    GrantsTest::SetUp();
    open();
  }
  Store store() {
    // The lambda returns by value, so the caller gets a snapshot that later grants do not change.
    return vault().with_store([](const Store& s) { return s; });
  }
  ScriptedDialogs dialogs_;
};

TEST_F(DialogsTest, OptionsParsing) {
  // Null options are valid and mean the defaults.
  auto defaults = parse_pick_opts(nullptr);
  ASSERT_TRUE(defaults);
  EXPECT_FALSE(defaults->multiple);
  EXPECT_FALSE(defaults->title);
  auto full = parse_pick_opts(Json::parse(R"({"title": "Open", "multiple": true,
      "directory": false, "readOnly": true, "defaultPath": "/h/x",
      "filters": [{"name": "Tessaro Project", "extensions": ["tessaro"]}]})"));
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->title, "Open");
  EXPECT_TRUE(full->multiple);
  EXPECT_TRUE(full->read_only);
  EXPECT_EQ(full->default_path, "/h/x");
  ASSERT_EQ(full->filters.size(), 1u);
  EXPECT_EQ(full->filters[0].extensions, std::vector<std::string>{"tessaro"});
  // An explicit null title is accepted, while a value of the wrong type is not. A filter needs
  // both its name and its extensions, and the options must be an object.
  EXPECT_TRUE(parse_pick_opts(Json::parse(R"({"title": null})")));
  EXPECT_FALSE(parse_pick_opts(Json::parse(R"({"multiple": "yes"})")));
  EXPECT_FALSE(parse_pick_opts(Json::parse(R"({"filters": [{"name": "x"}]})")));
  EXPECT_FALSE(parse_pick_opts(Json::parse(R"({"filters": [{"extensions": []}]})")));
  EXPECT_FALSE(parse_pick_opts(Json::parse("[]")));
}

TEST_F(DialogsTest, BuilderStartFolderAndPresetName) {
  fs::create_directories(home_ / "Films");
  PickOpts o;
  o.title = "Save";
  o.filters = {{"Tessaro Project", {"tessaro"}}};
  // The path is an existing folder, so it becomes the start folder and no file name is preset.
  o.default_path = (home_ / "Films").string();
  DialogRequest r = dialog_builder(o, DialogRequest::Kind::save);
  EXPECT_EQ(r.title, "Save");
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_EQ(r.filters[0].name, "Tessaro Project");
  EXPECT_EQ(r.start_folder, home_ / "Films");
  EXPECT_FALSE(r.preset_name);

  // The file does not exist but its folder does, so the path is split into start folder and preset
  // name.
  o.default_path = (home_ / "Films" / "River.tessaro").string();
  r = dialog_builder(o, DialogRequest::Kind::save);
  EXPECT_EQ(r.start_folder, home_ / "Films");
  EXPECT_EQ(r.preset_name, "River.tessaro");

  // The missing folder is dropped but the name is kept. The byte FF is not valid UTF-8 and turns
  // into U+FFFD, which is EF BF BD in UTF-8.
  o.default_path = (home_ / "Gone" / "R\xFF.tessaro").string();
  r = dialog_builder(o, DialogRequest::Kind::save);
  EXPECT_FALSE(r.start_folder);
  EXPECT_EQ(r.preset_name, "R\xEF\xBF\xBD.tessaro");
}

TEST_F(DialogsTest, OpenSingleFileGrantsFileStemAndFolder) {
  const fs::path p = home_ / "Films" / "River.tessaro";
  dialogs_.answers.push_back(picked({p}));
  auto got = pick_open(vault(), dialogs_, Json::parse(R"({"filters": [
      {"name": "Tessaro Project", "extensions": ["tessaro"]}]})"));
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, Json(p.string()));
  EXPECT_EQ(dialogs_.shown.at(0).kind, DialogRequest::Kind::open_files);
  EXPECT_FALSE(dialogs_.shown.at(0).multiple);
  // One pick gives three grants: the file, the stem up to and including the dot ("River."), and
  // the folder as a shallow entry.
  const Store s = store();
  EXPECT_TRUE(s.files.contains(p));
  EXPECT_TRUE(s.stems.contains((home_ / "Films" / "River.").string()));
  EXPECT_TRUE(s.shallow.contains(home_ / "Films"));
}

// The shape of the answer follows the option, not the number of entries picked.
TEST_F(DialogsTest, MultipleGivesAnArrayEvenForOneEntry) {
  dialogs_.answers.push_back(picked({home_ / "a.wav"}));
  auto got = pick_open(vault(), dialogs_, Json::parse(R"({"multiple": true, "readOnly": true})"));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, Json::array({(home_ / "a.wav").string()}));
  EXPECT_TRUE(dialogs_.shown.at(0).multiple);
  EXPECT_TRUE(store().read_only.contains(home_ / "a.wav"));
  // A read-only pick adds no stem, unlike the ordinary pick of a single file above.
  EXPECT_TRUE(store().stems.empty());

  // A picked answer without entries gives null, the same as a cancel.
  dialogs_.answers.push_back(picked({}));
  EXPECT_EQ(pick_open(vault(), dialogs_, nullptr).value(), Json(nullptr));
}

TEST_F(DialogsTest, FolderPickIgnoresReadOnly) {
  fs::create_directories(home_ / "Media");
  dialogs_.answers.push_back(picked({home_ / "Media"}));
  auto got = pick_open(vault(), dialogs_, Json::parse(R"({"directory": true, "readOnly": true})"));
  ASSERT_TRUE(got);
  EXPECT_EQ(dialogs_.shown.at(0).kind, DialogRequest::Kind::open_folders);
  // A folder is granted as a tree, and the read-only option leaves no trace in the store.
  EXPECT_EQ(store().trees, PathSet{home_ / "Media"});
  EXPECT_TRUE(store().read_only.empty());
}

TEST_F(DialogsTest, CancelClosedAndUnusableEntries) {
  dialogs_.answers.push_back(DialogAnswer{DialogAnswer::Outcome::cancelled, {}});
  EXPECT_EQ(pick_open(vault(), dialogs_, nullptr).value(), Json(nullptr));
  dialogs_.answers.push_back(DialogAnswer{DialogAnswer::Outcome::cancelled, {}});
  EXPECT_EQ(pick_save(vault(), dialogs_, nullptr).value(), Json(nullptr));

  // Unlike a cancel, a dialog that goes away without an answer is an error.
  dialogs_.answers.push_back(DialogAnswer{DialogAnswer::Outcome::closed_without_answer, {}});
  EXPECT_EQ(pick_open(vault(), dialogs_, nullptr).error(), "The file dialog closed unexpectedly");
  dialogs_.answers.push_back(DialogAnswer{DialogAnswer::Outcome::closed_without_answer, {}});
  EXPECT_EQ(pick_save(vault(), dialogs_, nullptr).error(), "The file dialog closed unexpectedly");

  // Entries before the unusable one stay granted.
  DialogAnswer mixed = picked({home_ / "first.wav"});
  // An entry without a path carries a text instead, which ends up in the error message.
  mixed.entries.push_back({std::nullopt, "not a local file"});
  dialogs_.answers.push_back(mixed);
  EXPECT_EQ(pick_open(vault(), dialogs_, Json::parse(R"({"multiple": true})")).error(),
            "Unusable path: not a local file");
  EXPECT_TRUE(store().files.contains(home_ / "first.wav"));
}

TEST_F(DialogsTest, SaveGrantsANewFileInAnEligibleFolder) {
  fs::create_directories(home_ / "Exports");
  const fs::path p = home_ / "Exports" / "Cut.tessaro";
  dialogs_.answers.push_back(picked({p}));
  // The multiple option does not change a save: the answer is a plain string, not an array. A bare
  // file name as default path becomes the preset name.
  auto got = pick_save(vault(), dialogs_,
                       Json::parse(R"({"defaultPath": "Cut.tessaro", "multiple": true})"));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, Json(p.string()));
  EXPECT_EQ(dialogs_.shown.at(0).kind, DialogRequest::Kind::save);
  EXPECT_EQ(dialogs_.shown.at(0).preset_name, "Cut.tessaro");
  // Saving only grants the path; creating the file is left to a later write.
  EXPECT_FALSE(fs::exists(p));
  const Store s = store();
  EXPECT_TRUE(s.files.contains(p));
  EXPECT_TRUE(s.stems.contains((home_ / "Exports" / "Cut.").string()));
  EXPECT_TRUE(s.shallow.contains(home_ / "Exports"));
}

TEST_F(DialogsTest, PickInsideAppDataIsReturnedButNotGranted) {
  const fs::path inside = app_data_ / "state" / "access.json";
  dialogs_.answers.push_back(picked({inside}));
  auto got = pick_open(vault(), dialogs_, nullptr);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, Json(inside.string()));
  // The caller gets the path as usual, so only the store shows that nothing was granted.
  EXPECT_TRUE(store().files.empty());
}

TEST_F(DialogsTest, FailedSaveOfTheStoreIsReported) {
  fs::remove(store_file());
  // A folder in place of the store file makes writing it fail, which gives the "Is a directory"
  // text below.
  fs::create_directories(store_file());
  dialogs_.answers.push_back(picked({home_ / "Films" / "a.tessaro"}));
  EXPECT_EQ(pick_open(vault(), dialogs_, nullptr).error(),
            "Failed to record what you opened: Is a directory");
  // The grant stays in memory although it could not be written to disk.
  EXPECT_TRUE(store().files.contains(home_ / "Films" / "a.tessaro"));
}

TEST_F(DialogsTest, PathThatIsNotUtf8IsRefusedWithoutSpoilingLaterSaves) {
  // E9 opens a three-byte UTF-8 sequence, but a dot follows it, so the name is invalid.
  dialogs_.answers.push_back(picked({home_ / "caf\xE9.tessaro"}));
  EXPECT_EQ(pick_open(vault(), dialogs_, nullptr).error(),
            "Failed to record what you opened: path contains invalid UTF-8 characters");
  // Here the grant is not kept, unlike after a failed write; a bad path left in the store would
  // spoil later saves.
  EXPECT_TRUE(store().files.empty());
  dialogs_.answers.push_back(picked({home_ / "cafe.tessaro"}));
  EXPECT_TRUE(pick_open(vault(), dialogs_, nullptr));
  // Reads the file back from disk, so it proves the later save and not just the grant in memory.
  EXPECT_TRUE(parse_store(read(store_file()))->files.contains(home_ / "cafe.tessaro"));
}

}  // namespace
}  // namespace tessaro::testing
