#include "update/download.hpp"

#include <gtest/gtest.h>

#include <thread>

#include <fstream>
#include <mutex>
#include <random>

#include "net/http_client.hpp"
#include "stand_ins.hpp"
#include "support/tls_test_server.hpp"
#include "update/open_update.hpp"
#include "update/sha256.hpp"
#include "update/update_settings.hpp"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

const std::string kHost(update_settings::kUpdateHost);
const std::string kTeam = "TEAM123456";
// Newer than the 1.2.3 that the contexts below give as the running version, so the version check
// lets it through.
const std::string kVersion = "1.3.0";
const std::string kImagePath = "/tessaro/releases/Tessaro_1.3.0.dmg";
const std::string kUrl = "https://" + kHost + kImagePath;

class RecordingEvents : public platform::EventSink {
 public:
  void emit(const std::string& name, const Json& payload) override {
    // The lock is needed because two downloads running at once emit from two threads into the same
    // list.
    std::lock_guard lock(mutex_);
    events_.emplace_back(name, payload);
  }
  // Returns a copy, so callers can loop over it without holding the lock.
  std::vector<std::pair<std::string, Json>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> events_;
};

class RecordingOpener : public platform::Opener {
 public:
  Status open_uri(const std::string& uri) override {
    opened.push_back(uri);
    return ok();
  }
  std::vector<std::string> opened;
};

// The seed is fixed, so the same size gives the same bytes, and the same digest, on every run.
std::string random_bytes(std::size_t size) {
  std::mt19937 generator(1234);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
  return bytes;
}

std::string upper(std::string text) {
  // The cast to unsigned char is required: passing a negative char value to toupper is undefined
  // behaviour.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class DownloadVerifiedDmg : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("tessaro-download-" + std::to_string(::getpid()) + "-" + info->name());
    // Clears what an earlier run with the same process id may have left. Downloads is created here
    // but staging is not, so the code under test has to create that itself.
    fs::remove_all(root);
    fs::create_directories(downloads());
    server.route(http);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path app_data() const { return root / "data" / "com.tessaro.editor"; }
  fs::path staging() const { return app_data() / "updates"; }
  fs::path downloads() const { return root / "Downloads"; }
  fs::path final_path() const { return downloads() / "Tessaro_1.3.0.dmg"; }

  // Serves `image` at `path` with a content length (or chunked, without one).
  void serve(const std::string& path, std::string image, bool with_length = true) {
    // The handler runs on server threads after serve() has returned, so the bytes are held by a
    // shared pointer that the lambdas copy.
    auto shared = std::make_shared<std::string>(std::move(image));
    server.on("GET", path, [shared, with_length](const httplib::Request&, httplib::Response& res) {
      // A length-announcing provider just writes; only the chunked one signals its end.
      auto provide = [shared](std::size_t offset, httplib::DataSink& sink) {
        // Sends at most 32 KiB a call. The 307217-byte image goes out as nine pieces of 32768
        // bytes and a last one of 12305.
        const std::size_t piece = std::min<std::size_t>(32 * 1024, shared->size() - offset);
        return sink.write(shared->data() + offset, piece);
      };
      if (with_length) {
        res.set_content_provider(
            shared->size(), "application/octet-stream",
            [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              return provide(offset, sink);
            });
      } else {
        // Created inside the handler, so each request counts from zero and simultaneous downloads
        // don't advance each other's position.
        auto offset = std::make_shared<std::size_t>(0);
        res.set_chunked_content_provider(
            "application/octet-stream", [offset, shared](std::size_t, httplib::DataSink& sink) {
              if (*offset == shared->size()) {
                sink.done();
                return true;
              }
              const std::size_t piece = std::min<std::size_t>(32 * 1024, shared->size() - *offset);
              sink.write(shared->data() + *offset, piece);
              *offset += piece;
              return true;
            });
      }
    });
  }

  // The target may be a full URL or just a path. The body must not be taken for image data when
  // the redirect is not followed.
  void redirect(const std::string& from, const std::string& to, int status = 302) {
    server.on("GET", from, [to, status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_header("Location", to);
      res.set_content("moved", "text/plain");
    });
  }

  Result<fs::path> download(const std::string& url, const std::string& digest,
                            const std::string& version = kVersion) {
    DownloadContext context{
        http, events, pending, app_data(), downloads(), stand_ins.tools(), VersionNumbers{1, 2, 3}};
    // Read from the fixture at the time of the call, so a test can shorten the limit beforehand.
    context.stall_limit = stall_limit;
    return download_verified_dmg(context, url, digest, version);
  }

  // Nothing of a failed download is left: no part file, nothing in Downloads.
  void expect_nothing_left() {
    // The existence test has to come first: is_empty throws on a missing folder, and downloads
    // refused early don't create staging.
    EXPECT_TRUE(!fs::exists(staging()) || fs::is_empty(staging()));
    EXPECT_TRUE(fs::is_empty(downloads()));
    // take() also empties the slot, so this check leaves nothing pending for whatever follows.
    EXPECT_FALSE(pending.take());
  }

  fs::path root;
  testing::TlsTestServer server{{kHost}};
  HttpClient http;
  RecordingEvents events;
  PendingOpen pending;
  // Kept outside root, because SetUp clears root after the members have been built and would
  // delete anything placed there.
  testing::SigningStandIns stand_ins{
      fs::temp_directory_path() / ("tessaro-stand-ins-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name()),
      kTeam, kVersion};
  std::chrono::seconds stall_limit{120};
  // The extra 17 bytes keep the size off a block boundary, so the last piece is a short one.
  const std::string image = random_bytes(300 * 1024 + 17);
};

TEST_F(DownloadVerifiedDmg, CreatesAMissingDownloadsFolder) {
  fs::remove_all(downloads());
  serve(kImagePath, image);
  auto path = download(kUrl, sha256_hex(image));
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, final_path());
  EXPECT_TRUE(fs::is_regular_file(final_path()));
}

TEST_F(DownloadVerifiedDmg, VerifiedImageLandsInDownloadsAndWaitsToBeOpened) {
  serve(kImagePath, image);
  // The digest is passed in upper case to show that letter case doesn't matter in the comparison.
  auto path = download(kUrl, upper(sha256_hex(image)));
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, final_path());
  EXPECT_EQ(testing::read_file(final_path()), image);
  // The staging folder stays, but the part file has been moved out of it.
  EXPECT_TRUE(fs::is_empty(staging()));

  // The tools saw the part file, in this order, before it was moved.
  const std::string part = (staging() / part_file_name()).string();
  EXPECT_EQ(stand_ins.calls(),
            "codesign publisher " + part + "\nspctl " + part + "\ncodesign version " + part + "\n");

  const auto recorded = server.requests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].path, kImagePath);

  // Progress: every event names the announced total and a growing count that ends at the size.
  const auto seen = events.events();
  ASSERT_FALSE(seen.empty());
  // Starting at zero with a strict comparison means that the first event must already report some
  // bytes and that no count may repeat.
  std::uint64_t last = 0;
  for (const auto& [name, payload] : seen) {
    EXPECT_EQ(name, "update://progress");
    EXPECT_EQ(payload["total"].get<std::uint64_t>(), image.size());
    EXPECT_GT(payload["downloaded"].get<std::uint64_t>(), last);
    last = payload["downloaded"].get<std::uint64_t>();
  }
  EXPECT_EQ(last, image.size());
  // Comparing the text pins the payload to exactly these two members, both written as plain
  // integers.
  EXPECT_EQ(seen.back().second.dump(), "{\"downloaded\":" + std::to_string(image.size()) +
                                           ",\"total\":" + std::to_string(image.size()) + "}");

  RecordingOpener opener;
  // Opening takes the path out of pending, which is why the second call below finds nothing.
  ASSERT_TRUE(open_downloaded_update(pending, opener));
  EXPECT_EQ(opener.opened, std::vector<std::string>{file_uri(final_path())});
  EXPECT_EQ(open_downloaded_update(pending, opener).error(),
            "No verified download is waiting to be opened");
}

TEST_F(DownloadVerifiedDmg, WithoutAnnouncedLengthTotalIsZero) {
  // A chunked answer carries no length, so total is reported as 0 for "unknown" while downloaded
  // still climbs to the full size.
  serve(kImagePath, image, /*with_length=*/false);
  auto path = download(kUrl, sha256_hex(image));
  ASSERT_TRUE(path) << path.error();
  const auto seen = events.events();
  ASSERT_GT(seen.size(), 1u);
  for (const auto& [name, payload] : seen) EXPECT_EQ(payload["total"].get<std::uint64_t>(), 0u);
  EXPECT_EQ(seen.back().second["downloaded"].get<std::uint64_t>(), image.size());
}

TEST_F(DownloadVerifiedDmg, ReplacesLeftoversAndAnOlderFileOfTheSameName) {
  fs::create_directories(staging());
  // The leftover has the very name this thread's download will use. If new bytes were appended to
  // it, the digest check would fail.
  std::ofstream(staging() / part_file_name())
      << "left over by a crashed run, longer than the image";
  std::ofstream(final_path()) << "old";
  serve(kImagePath, image);
  ASSERT_TRUE(download(kUrl, sha256_hex(image)));
  EXPECT_EQ(testing::read_file(final_path()), image);
}

TEST_F(DownloadVerifiedDmg, TwoDownloadsAtOnceDoNotShareTheirPartFile) {
  serve(kImagePath, image);
  // Both start as failures, so a download that didn't run can't pass for a success.
  Result<fs::path> first = fail("not run"), second = fail("not run");
  std::thread other([&] { second = download(kUrl, sha256_hex(image)); });
  first = download(kUrl, sha256_hex(image));
  // The join must come before second is read, since the other thread writes it.
  other.join();
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(second) << second.error();
  // Both downloads end at the same final path, so the later move replaces the earlier file with
  // identical content.
  EXPECT_EQ(testing::read_file(final_path()), image);
  EXPECT_TRUE(fs::is_empty(staging()));
}

TEST_F(DownloadVerifiedDmg, RedirectsAreFollowedOnlyOnTheUpdateHostAndAtMostFourTimes) {
  serve("/final.dmg", image);
  // /hop1 -> /hop2 -> ... -> /hopN -> /final.dmg, the first one with the host in upper case.
  for (int i = 1; i <= 5; ++i) {
    const std::string next = i == 5 ? "/final.dmg" : "/hop" + std::to_string(i + 1);
    // Covers both forms of Location: hop1 gives a full URL whose upper-case host must still count
    // as the update host, and the others give a path that is resolved against the current URL. Odd
    // hops answer 302, even ones 307.
    redirect("/hop" + std::to_string(i), i == 1 ? "https://" + upper(kHost) + next : next,
             i % 2 ? 302 : 307);
  }
  // Four redirects: followed.
  auto four = download("https://" + kHost + "/hop2", sha256_hex(image));
  ASSERT_TRUE(four) << four.error();
  // From hop2 the client asks for hop2, hop3, hop4, hop5 and final.dmg: four redirects, five
  // requests.
  EXPECT_EQ(server.requests().size(), 5u);
  // The file and the pending entry of the successful download are removed, or
  // expect_nothing_left() would fail further down.
  fs::remove(final_path());
  ASSERT_TRUE(pending.take());
  server.clear_requests();

  // Five: the fifth fails the download.
  EXPECT_EQ(download("https://" + kHost + "/hop1", sha256_hex(image)).error(),
            "Download request failed: too many redirects for an update download");
  // From hop1 the requests are hop1 to hop5. The answer of hop5 would be the fifth redirect, so
  // final.dmg is not requested.
  EXPECT_EQ(server.requests().size(), 5u);
  expect_nothing_left();
}

// One target is on another host, the other drops to plain http. Neither is followed, so the 3xx
// status itself becomes the error, and the redirect's body causes no progress event.
TEST_F(DownloadVerifiedDmg, RedirectsThatAreNotFollowedAreTheAnswer) {
  redirect("/elsewhere", "https://example.com/Tessaro_1.3.0.dmg", 302);
  redirect("/plain", "http://" + kHost + "/Tessaro_1.3.0.dmg", 301);
  EXPECT_EQ(download("https://" + kHost + "/elsewhere", sha256_hex(image)).error(),
            "Download failed: HTTP 302 Found");
  EXPECT_EQ(download("https://" + kHost + "/plain", sha256_hex(image)).error(),
            "Download failed: HTTP 301 Moved Permanently");
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_TRUE(events.events().empty());
  expect_nothing_left();
}

// Nothing is registered for the path, so the server's own 404 is the answer.
TEST_F(DownloadVerifiedDmg, ErrorStatusIsReported) {
  EXPECT_EQ(download(kUrl, sha256_hex(image)).error(), "Download failed: HTTP 404 Not Found");
  expect_nothing_left();
}

TEST_F(DownloadVerifiedDmg, DigestOffByOneByteLeavesNothing) {
  std::string other = image;
  // Flips the lowest bit of the middle byte, so the expected digest belongs to an image of equal
  // length that differs in a single bit.
  other[other.size() / 2] ^= 0x01;
  serve(kImagePath, image);
  EXPECT_EQ(download(kUrl, sha256_hex(other)).error(),
            "Integrity check failed: downloaded file hash did not match manifest");
  EXPECT_EQ(stand_ins.calls(), "");  // no tool looked at it
  expect_nothing_left();
}

TEST_F(DownloadVerifiedDmg, RefusalsOfTheSigningToolsLeaveNothing) {
  serve(kImagePath, image);
  stand_ins.refuse("publisher");
  // The error quotes the path of the part file, so the name is worked out before the download
  // runs.
  const std::string part = (staging() / part_file_name()).string();
  EXPECT_EQ(download(kUrl, sha256_hex(image)).error(),
            "The downloaded update is not validly signed by Apple Developer team " + kTeam + ": " +
                part + ": code object is not signed at all");
  expect_nothing_left();
}

TEST_F(DownloadVerifiedDmg, GatekeeperRefusalLeavesNothing) {
  serve(kImagePath, image);
  stand_ins.refuse("spctl");
  const std::string part = (staging() / part_file_name()).string();
  EXPECT_EQ(download(kUrl, sha256_hex(image)).error(),
            "Gatekeeper rejected the downloaded update (" + part +
                ": rejected\nsource=Unnotarized Developer ID). It was not opened.");
  // The list ends at spctl: after a refusal the version check is not started.
  EXPECT_EQ(stand_ins.calls(), "codesign publisher " + part + "\nspctl " + part + "\n");
  expect_nothing_left();
}

// The publisher and spctl checks pass here, so the refusal comes from the third and last tool
// check.
TEST_F(DownloadVerifiedDmg, ImageSignedForAnotherVersionLeavesNothing) {
  serve(kImagePath, image);
  stand_ins.refuse("version");
  EXPECT_EQ(download(kUrl, sha256_hex(image)).error(),
            "The downloaded file is not the version the update said it was. It was announced as "
            "1.3.0, and it isn't. It was deleted and not opened.");
  expect_nothing_left();
}

TEST_F(DownloadVerifiedDmg, ToolsThatCannotStartAreReported) {
  serve(kImagePath, image);
  SigningTools missing = stand_ins.tools();
  // This path is not created, so starting the tool fails, which must be reported differently from
  // a tool that ran and refused.
  missing.codesign = root / "no-codesign";
  DownloadContext context{http, events, pending, app_data(), downloads(), missing, {1, 2, 3}};
  EXPECT_EQ(download_verified_dmg(context, kUrl, sha256_hex(image), kVersion).error(),
            "Could not run codesign: No such file or directory");
  // Codesign has to work again for the run to reach spctl, which comes second.
  context.tools = stand_ins.tools();
  context.tools.spctl = root / "no-spctl";
  EXPECT_EQ(download_verified_dmg(context, kUrl, sha256_hex(image), kVersion).error(),
            "Could not run spctl: No such file or directory");
  expect_nothing_left();
}

TEST_F(DownloadVerifiedDmg, BadArgumentsAndOldVersionsAreRefusedBeforeAnyTraffic) {
  serve(kImagePath, image);
  const std::string digest = sha256_hex(image);
  const struct {
    std::string url, digest, version, error;
  } cases[] = {
      {"http://" + kHost + kImagePath, digest, kVersion, "Update URL must use https"},
      {"https://example.com" + kImagePath, digest, kVersion, "Update URL host must be " + kHost},
      {"::", digest, kVersion, "Invalid update URL"},
      {kUrl, digest.substr(1), kVersion, "Manifest sha256 must be 64 hex characters"},
      {kUrl, digest.substr(1) + "z", kVersion, "Manifest sha256 contains non-hex characters"},
      {kUrl, digest, "1.3.0-beta", "The update's version number is malformed."},
      {kUrl, digest, "1.2.3",
       "Refusing this update: it is version 1.2.3, which is the version you're already running. "
       "Nothing was downloaded."},
      {kUrl, digest, "1.2.3.0",
       "Refusing this update: it is version 1.2.3.0, which is the version you're already running. "
       "Nothing was downloaded."},
      {kUrl, digest, "1.2",
       "Refusing this update: it is version 1.2, which is older than the 1.2.3 you're running. "
       "Nothing was downloaded. If you meant to go back to an older version, install it by hand."},
  };
  for (const auto& c : cases) {
    auto result = download(c.url, c.digest, c.version);
    // error() is read only on failure; an unexpected success appears as "(downloaded)" in the
    // mismatch.
    EXPECT_EQ(result ? std::string("(downloaded)") : result.error(), c.error) << c.version;
  }
  EXPECT_TRUE(server.requests().empty());
  // Stricter than expect_nothing_left(), which also accepts an empty folder: these refusals come
  // before staging is created.
  EXPECT_FALSE(fs::exists(staging()));
  expect_nothing_left();
}

TEST_F(DownloadVerifiedDmg, FolderProblemsAreNamed) {
  serve(kImagePath, image);
  const std::string digest = sha256_hex(image);
  // The folders are passed as results, so a failed lookup travels in the context and is reported
  // when the download needs that folder.
  DownloadContext context{
      http, events, pending, fail("HOME is not set"), downloads(), stand_ins.tools(), {1, 2, 3}};
  EXPECT_EQ(download_verified_dmg(context, kUrl, digest, kVersion).error(),
            "Couldn't find the app's data directory: HOME is not set");

  // A regular file stands where the app data folder should be, so creating "updates" below it
  // fails. The rest of that message comes from the system, hence the comparison of the beginning
  // alone.
  std::ofstream(root / "a-file") << "x";
  context.app_data_folder = root / "a-file";
  EXPECT_TRUE(download_verified_dmg(context, kUrl, digest, kVersion)
                  .error()
                  .starts_with("Couldn't create the update staging directory: "));

  // The first folder is made good again so that the Downloads failure is the one reported.
  context.app_data_folder = app_data();
  context.downloads_folder = fail("no Downloads folder is configured");
  EXPECT_EQ(download_verified_dmg(context, kUrl, digest, kVersion).error(),
            "Couldn't find the Downloads folder: no Downloads folder is configured");
  // All three failures came before any request was sent.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadVerifiedDmg, VersionWithTwoNumbersGetsAThreeNumberFileName) {
  serve(kImagePath, image);
  testing::SigningStandIns two_numbers(root / "tools-1.4", kTeam, "1.4");
  DownloadContext context{http,     events, pending, app_data(), downloads(), two_numbers.tools(),
                          {1, 2, 3}};
  auto path = download_verified_dmg(context, kUrl, sha256_hex(image), "1.4");
  ASSERT_TRUE(path) << path.error();
  // The file name is padded to three numbers, 1.4 becoming 1.4.0, though the version was passed in
  // with two.
  EXPECT_EQ(path->filename(), "Tessaro_1.4.0.dmg");
}

TEST_F(DownloadVerifiedDmg, ConnectionLostMidwayIsAStreamError) {
  server.on("GET", kImagePath, [this](const httplib::Request&, httplib::Response& res) {
    // Announces all 307217 bytes but delivers 65536: the first call starts at offset 0 and writes
    // 64 KiB, the second sees a larger offset and gives up. The bytes that arrived still produce
    // progress events.
    res.set_content_provider(image.size(), "application/octet-stream",
                             [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset > 0) return false;  // drop the connection
                               sink.write(image.data(), 64 * 1024);
                               return true;
                             });
  });
  auto result = download(kUrl, sha256_hex(image));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("Download stream error: ")) << result.error();
  EXPECT_FALSE(events.events().empty());
  expect_nothing_left();
}

TEST_F(DownloadVerifiedDmg, StalledTransferIsEndedAsAStreamError) {
  // Must be set before download() copies it into the context; with the default of 120 seconds the
  // test would take minutes.
  stall_limit = std::chrono::seconds(2);
  server.on("GET", kImagePath, [this](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(image.size(), "application/octet-stream",
                             [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               // The first call sends 1024 bytes so that the transfer has begun.
                               // The next one sends nothing more, and the stall limit has to end
                               // the wait.
                               if (offset == 0) {
                                 sink.write(image.data(), 1024);
                                 return true;
                               }
                               server.hang();
                               return false;
                             });
  });
  auto result = download(kUrl, sha256_hex(image));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("Download stream error: ")) << result.error();
  expect_nothing_left();
}

}  // namespace
}  // namespace tessaro
