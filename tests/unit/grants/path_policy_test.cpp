/*
 * Checks which access a picked folder yields under macOS and Linux rules, which mount areas count
 * as reachable, and which backup names belong to a project. The folder tests build a FolderRules
 * from an operating system, a home, an optional resolved home and a UserFolders record, then run
 * tables of literal paths against it. Two yes-or-no questions are folded into one three-way
 * outcome, so a row states one expected value. The PathPolicy tests need no rules object: a stem
 * is derived from a project path, and a backup name is then matched against such a stem.
 */
#include "grants/path_policy.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace tessaro {
namespace {

using std::filesystem::path;

// What picking a folder grants: everything below it, a listing only, or only the folder itself.
enum class Grant { tree, listing, itself };

// The tree question is asked first, so a path that satisfied both predicates would show up as a
// tree. "/h/Movies" fails the first and passes the second, giving a listing; "/h" fails both and
// falls through to itself.
Grant grant_for(const path& picked, const FolderRules& rules) {
  if (tree_grant_allowed(picked, rules)) return Grant::tree;
  if (is_listing_only_folder(picked, rules)) return Grant::listing;
  return Grant::itself;
}

// Rows hold pointers to string literals, which live as long as the program, so a row owns nothing.
// The text becomes a path only when it is handed to grant_for.
struct FolderCase {
  const char* picked;
  Grant grant;
};

// Uses EXPECT rather than ASSERT so that one wrong row does not hide the rows after it. The path
// is streamed because all rows fail at the same source line.
void expect_grants(const FolderRules& rules, const std::vector<FolderCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(grant_for(c.picked, rules), c.grant) << c.picked;
  }
}

TEST(FolderRules, MacOs) {
  // The UserFolders record is empty, so the listing rows below rest on names the macOS rules bring
  // themselves.
  const FolderRules rules = folder_rules_for(FolderRulesOs::macos, "/h", std::nullopt, {});
  // Near misses matter as much as hits here: "/h/Libraryx" and "/hh/Films" share leading text with
  // "/h/Library" and "/h" but differ as path components, so a plain string prefix test would get
  // them wrong. "/h/x/Movies" shows that a user folder's name counts only directly below home.
  expect_grants(rules, {
                           {"/h/Desktop", Grant::listing},
                           {"/h/Documents", Grant::listing},
                           {"/h/Downloads", Grant::listing},
                           {"/h/Movies", Grant::listing},
                           {"/h/Music", Grant::listing},
                           {"/h/Pictures", Grant::listing},
                           {"/h/Public", Grant::listing},
                           {"/h/Sites", Grant::listing},
                           {"/h/Movies/", Grant::listing},
                           {"/h/movies", Grant::tree},  // names are case-sensitive
                           {"/h/Films", Grant::tree},
                           {"/h/Movies/River", Grant::tree},
                           {"/h/x/Movies", Grant::tree},
                           {"/h", Grant::itself},
                           {"/h/", Grant::itself},
                           {"/h/Library", Grant::itself},
                           {"/h/Library/Caches", Grant::itself},
                           {"/h/Libraryx", Grant::tree},
                           {"/h/.Trash", Grant::tree},
                           {"/elsewhere/Films", Grant::itself},
                           {"/other/Movies", Grant::itself},
                           {"/hh/Films", Grant::itself},
                       });
  // With the root as home, the home path already ends in its separator. "/Films" must still be
  // seen as lying below it, while "/" gets no more than any other home.
  expect_grants(folder_rules_for(FolderRulesOs::macos, "/", std::nullopt, {}),
                {{"/", Grant::itself}, {"/Films", Grant::tree}});
}

TEST(FolderRules, Linux) {
  // A German desktop: the user directories carry translated names; one is unset (home itself)
  // and one lies outside home. XDG_CONFIG_HOME was moved to ~/conf.
  const UserFolders machine{
      {"/h/Dokumente", "/h/Schreibtisch", "/h/Videos", "/h", "/elsewhere/Musik"},
      {"/h/conf", "/h/.local/share", "/h/.cache", "/run/user/1000", "/h"},
      "u"};
  // "/h" stands in both lists of the record and must be passed over in each. Taken at its word in
  // the first it would make home a listing; in the second it would hold back everything below
  // home, and "/h/Films" could no longer be a tree.
  const FolderRules rules =
      folder_rules_for(FolderRulesOs::linux_desktop, "/h", std::nullopt, machine);
  // Reported names add to the fixed English ones instead of replacing them, so "/h/Schreibtisch"
  // and "/h/Desktop" are both listings. "/h/conf" has no leading dot, so its result can come only
  // from the record, and "/h/confx" shows that the match is by whole component.
  expect_grants(rules,
                {
                    {"/h/Dokumente", Grant::listing},
                    {"/h/Schreibtisch", Grant::listing},
                    {"/h/Dokumente/Interviews", Grant::tree},
                    {"/h/Desktop", Grant::listing},
                    {"/h/Documents", Grant::listing},
                    {"/h/Downloads", Grant::listing},
                    {"/h/Music", Grant::listing},
                    {"/h/Pictures", Grant::listing},
                    {"/h/Public", Grant::listing},
                    {"/h/Templates", Grant::listing},
                    {"/h/Videos", Grant::listing},
                    {"/h/Videos/River", Grant::tree},
                    {"/h/videos", Grant::tree},
                    {"/h/Movies", Grant::tree},  // no user folder on Linux
                    {"/h/Sites", Grant::tree},
                    {"/h/Library", Grant::tree},
                    {"/h/Films", Grant::tree},
                    {"/h/Films/.git", Grant::tree},  // only dot-folders in home hold settings
                    {"/h/.config", Grant::itself},
                    {"/h/.config/tessaro", Grant::itself},
                    {"/h/.local", Grant::itself},
                    {"/h/.local/share/projects", Grant::itself},
                    {"/h/.ssh", Grant::itself},
                    {"/h/.gnupg", Grant::itself},
                    {"/h/.my-films", Grant::itself},
                    {"/h/conf", Grant::itself},
                    {"/h/conf/app", Grant::itself},
                    {"/h/confx", Grant::tree},
                    {"/h", Grant::itself},
                    {"/", Grant::itself},
                    {"/elsewhere/Musik", Grant::itself},
                    {"/elsewhere/Films", Grant::itself},
                    {"/hh/Films", Grant::itself},
                });
}

TEST(FolderRules, HomeReachedThroughALink) {
  // HOME=/home/u is a link to /data/u; picked folders arrive resolved.
  const UserFolders machine{{"/data/u/Dokumente"}, {"/data/u/.config"}, "u"};
  // The third argument is the home as written, the fourth what it resolves to. Both spellings have
  // to work, since a path may be given in either.
  const FolderRules rules =
      folder_rules_for(FolderRulesOs::linux_desktop, "/home/u", path("/data/u"), machine);
  // Both spellings of home count as inside, but not the parent of the resolved one: "/data/other"
  // is a sibling of "/data/u".
  EXPECT_TRUE(rules.inside_home("/data/u/Films/a.mov"));
  EXPECT_TRUE(rules.inside_home("/home/u/Films/a.mov"));
  EXPECT_FALSE(rules.inside_home("/data/other/Films"));
  // The rules apply under both spellings, whichever one the record used. "/home/u/Videos" is a
  // listing by its fixed name, and the dot-folder rule holds for "/data/u/.ssh" as well as for
  // "/home/u/.gnupg/private".
  expect_grants(rules, {
                           {"/data/u/Films", Grant::tree},
                           {"/home/u/Films", Grant::tree},
                           {"/data/u", Grant::itself},
                           {"/home/u", Grant::itself},
                           {"/data/u/Documents", Grant::listing},
                           {"/home/u/Videos", Grant::listing},
                           {"/data/u/Dokumente", Grant::listing},
                           {"/data/u/.ssh", Grant::itself},
                           {"/home/u/.gnupg/private", Grant::itself},
                           {"/data/other", Grant::itself},
                       });
  // A home that is not a link has one spelling only.
  EXPECT_FALSE(folder_rules_for(FolderRulesOs::linux_desktop, "/h/", path("/h"), {}).resolved_home);
}

TEST(FolderRules, MountedVolumes) {
  // Reachability is a separate question from the grant: "/mnt/raid" as a picked folder gives a
  // listing, yet a file directly in it is within reach.
  struct Reach {
    const char* path;
    bool reachable;
  };
  const auto expect_reach = [](const FolderRules& rules, const std::vector<Reach>& cases) {
    for (const auto& c : cases) {
      EXPECT_EQ(rules.inside_reachable_area(c.path), c.reachable) << c.path;
    }
  };

  UserFolders machine;
  // The login name is what makes "/media/u" and "/run/media/u" known as mount folders. The folder
  // lists stay empty, so they cannot influence the results.
  machine.login_name = "u";
  const FolderRules linux_rules =
      folder_rules_for(FolderRulesOs::linux_desktop, "/home/u", std::nullopt, machine);
  // The depth below the mount folder decides. "/media/u" and the volume "/media/u/CARD_A" are
  // listings, and a tree starts one level further down at "/media/u/CARD_A/DCIM". Under "/mnt"
  // there is no login component, so "/mnt/raid" is already the volume and "/mnt/raid/Interviews" a
  // tree.
  expect_grants(linux_rules, {
                                 {"/media/u", Grant::listing},
                                 {"/media/u/", Grant::listing},
                                 {"/media/u/CARD_A", Grant::listing},
                                 {"/media/u/CARD_A/DCIM", Grant::tree},
                                 {"/media/u/CARD_A/DCIM/100", Grant::tree},
                                 {"/run/media/u", Grant::listing},
                                 {"/run/media/u/Footage", Grant::listing},
                                 {"/run/media/u/Footage/Day 1", Grant::tree},
                                 {"/mnt", Grant::listing},
                                 {"/mnt/raid", Grant::listing},
                                 {"/mnt/raid/Interviews", Grant::tree},
                                 {"/media", Grant::itself},
                                 {"/media/other/CARD", Grant::itself},
                                 {"/media/uu/CARD/x", Grant::itself},
                                 {"/run/media", Grant::itself},
                                 {"/mntx/raid/a", Grant::itself},
                                 {"/Volumes/Media/Day", Grant::itself},
                                 {"/etc", Grant::itself},
                             });
  // The reachable area is home plus this user's mount folders. "/media" itself stays outside
  // because it also holds the folders of other users.
  expect_reach(linux_rules, {
                                {"/media/u/CARD_A/clip.mov", true},
                                {"/mnt/raid/a.mov", true},
                                {"/mnt", true},
                                {"/media/other/CARD/a.mov", false},
                                {"/media/a.mov", false},
                                {"/etc/passwd", false},
                                {"/home/u/a.mov", true},
                            });

  // Without a login name only the shared mount folder is known.
  const FolderRules nameless =
      folder_rules_for(FolderRulesOs::linux_desktop, "/home/u", std::nullopt, {});
  expect_reach(nameless, {{"/mnt/raid/a.mov", true}, {"/media/u/CARD/a.mov", false}});
  // A login name must be a single ordinary component before it is joined to a mount path.
  // Otherwise ".." would turn "/run/media/.." into "/run" and admit "/run/a.mov", "." would admit
  // all of "/media", and "a/b" would admit "/media/a/b/c.mov".
  for (const char* odd : {"..", ".", "a/b"}) {
    UserFolders strange;
    strange.login_name = odd;
    const FolderRules rules =
        folder_rules_for(FolderRulesOs::linux_desktop, "/home/u", std::nullopt, strange);
    EXPECT_FALSE(rules.inside_reachable_area("/media/a.mov")) << odd;
    EXPECT_FALSE(rules.inside_reachable_area("/run/a.mov")) << odd;
    EXPECT_FALSE(rules.inside_reachable_area("/media/a/b/c.mov")) << odd;
  }

  // On macOS "/Volumes" is the mount folder and needs no login name; the Linux mount paths mean
  // nothing there.
  const FolderRules mac = folder_rules_for(FolderRulesOs::macos, "/Users/u", std::nullopt, {});
  expect_grants(mac, {
                         {"/Volumes", Grant::listing},
                         {"/Volumes/Media", Grant::listing},
                         {"/Volumes/Media/Day 1", Grant::tree},
                         {"/mnt/raid/Interviews", Grant::itself},
                         {"/media/u/CARD/DCIM", Grant::itself},
                     });
  expect_reach(mac, {{"/Volumes/Media/Day 1/A001.mov", true}, {"/Volumesx/a.mov", false}});
}

// The drive a path lies on, for telling an unplugged drive from a file that is gone.
TEST(FolderRules, VolumeRootOfAPath) {
  UserFolders machine;
  machine.login_name = "u";
  const FolderRules rules =
      folder_rules_for(FolderRulesOs::linux_desktop, "/home/u", std::nullopt, machine);
  // A volume's root is the mount folder plus one component, and a path has one only when it lies
  // strictly below it. "/mnt/raid/../other/x.tessaro" first becomes "/mnt/other/x.tessaro" and so
  // gives "/mnt/other"; the longer climb ends in "/home/u" and gives none.
  const std::vector<std::pair<const char*, std::optional<path>>> cases = {
      {"/mnt/raid/Films/River.tessaro", path("/mnt/raid")},
      {"/mnt/raid/River.tessaro", path("/mnt/raid")},
      {"/media/u/CARD/DCIM/a.tessaro", path("/media/u/CARD")},
      {"/run/media/u/Footage/Day 1/x.tessaro", path("/run/media/u/Footage")},
      // Spelled with "..": the volume it names once the spelling is resolved.
      {"/mnt/raid/../other/x.tessaro", path("/mnt/other")},
      {"/mnt/raid/../../home/u/x.tessaro", std::nullopt},
      // A volume's root itself, a mount folder, and places that are no volume at all.
      {"/mnt/raid", std::nullopt},
      {"/mnt", std::nullopt},
      {"/media/other/CARD/a.tessaro", std::nullopt},
      {"/mntx/raid/a.tessaro", std::nullopt},
      {"/home/u/Films/a.tessaro", std::nullopt},
  };
  for (const auto& [spelled, root] : cases) {
    // Comparing whole optionals lets a missing root and an unexpected one both fail without
    // reading an empty value.
    EXPECT_EQ(rules.volume_root_of(spelled), root) << spelled;
  }
}

TEST(PathPolicy, BackupStem) {
  // The extension is cut and a dot put in its place. That closing dot ends the project's name, so
  // the stem of "River" cannot also match "Rivers".
  EXPECT_EQ(backup_stem("/h/Films/River.tessaro"), "/h/Films/River.");
  // Just the last extension goes; earlier dots belong to the name.
  EXPECT_EQ(backup_stem("/h/Films/River.cut.tessaro"), "/h/Films/River.cut.");
  EXPECT_EQ(backup_stem("/h/Films/River"), "/h/Films/River.");
  // A name that is nothing but a leading dot and letters has no extension in the filesystem
  // library's sense, so it is kept whole.
  EXPECT_EQ(backup_stem("/h/Films/.tessaro"), "/h/Films/.tessaro.");
  // An invalid byte in a folder name becomes U+FFFD, spelled EF BF BD in UTF-8, whereas one in the
  // file name itself gives no stem at all.
  EXPECT_EQ(backup_stem("/h/\xFF/River.tessaro"), "/h/\xEF\xBF\xBD/River.");
  EXPECT_EQ(backup_stem("/h/Films/R\xFF.tessaro"), std::nullopt);
  // Neither the root nor a path ending in ".." names a file from which a stem could be built.
  EXPECT_EQ(backup_stem("/"), std::nullopt);
  EXPECT_EQ(backup_stem("/h/.."), std::nullopt);
}

TEST(PathPolicy, BackupTimestamp) {
  EXPECT_TRUE(is_backup_timestamp("2025-01-31T09-05-00"));
  EXPECT_TRUE(is_backup_timestamp("2025-99-99T99-99-99"));  // values are not range-tested
  // The form is fixed at 19 characters with a set separator or digit at each position. A one-digit
  // month leaves 18, a third digit in the seconds makes 20, and the remaining rows put a wrong
  // character in one field or give nothing.
  for (const char* bad :
       {"2025-1-31T09-05-00", "2025-01-31T09-05-000", "2025-01-31t09-05-00", "2025-01-31T09:05:00",
        "2025/01-31T09-05-00", "202a-01-31T09-05-00", ""}) {
    EXPECT_FALSE(is_backup_timestamp(bad)) << bad;
  }
}

TEST(PathPolicy, StemAllowsOnlyWellFormedBackupNames) {
  // The same text that backup_stem gives for "/h/Films/River.tessaro".
  const std::string stem = "/h/Films/River.";
  struct Case {
    const char* path;
    bool allowed;
  };
  // After the stem come a timestamp, one of three kind words and ".tessaro.bak", with nothing
  // before, between or after. "River.extra." does begin with the stem, but "extra" then stands
  // where the timestamp must start; "cut" is well placed but not a known kind.
  for (const Case& c : std::vector<Case>{
           {"/h/Films/River.2025-01-31T09-05-00.narrative.tessaro.bak", true},
           {"/h/Films/River.2025-01-31T09-05-00.soundbites.tessaro.bak", true},
           {"/h/Films/River.2025-01-31T09-05-00.transcription.tessaro.bak", true},
           {"/h/Films/River.2025-01-31T09-05-00.cut.tessaro.bak", false},
           {"/h/Films/River.2025-1-31T09-05-00.narrative.tessaro.bak", false},
           {"/h/Films/River.extra.2025-01-31T09-05-00.narrative.tessaro.bak", false},
           {"/h/Films/River.2025-01-31T09-05-00.narrative.tessaro.bak.x", false},
           {"/h/Films/River.2025-01-31T09-05-00.narrative.tessaro", false},
           {"/h/Films/River.tessaro", false},
           {"/h/Films/Rivers.2025-01-31T09-05-00.narrative.tessaro.bak", false},
           {"/h/Other/River.2025-01-31T09-05-00.narrative.tessaro.bak", false},
       }) {
    EXPECT_EQ(stem_allows(stem, c.path), c.allowed) << c.path;
  }
}

TEST(PathPolicy, DeniedText) {
  // The text is compared whole, so any change of wording has to be made here too. It takes no
  // argument and therefore does not name the refused path.
  EXPECT_EQ(denied(),
            "Tessaro can only reach files you have opened or saved from inside it. Use Open or "
            "Save to choose this file and it will work.");
}

}  // namespace
}  // namespace tessaro
