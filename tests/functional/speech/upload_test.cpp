/*
 * Runs extract_and_upload from a granted file to the service's answer, against a test server, with
 * a real ffmpeg or a shell script in its place. Media makes the source files, and the suite shares
 * one instance of it. UploadTest gives each test an ExtractionSetup, a captured log and a server
 * route that lists the temporary folder while the request is being answered. The tests then
 * compare the returned address or error text, the bytes received, the log and what is left in the
 * temporary folder. Loops that count requests clear the server's record first, so the numbers
 * belong to one case.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <sstream>

#include "platform/tool_runner.hpp"
#include "speech/extraction.hpp"
#include "speech/media_rules.hpp"
#include "speech/upload.hpp"
#include "speech/wav_scan.hpp"
#include "speech_fixture.hpp"

namespace tessaro::testing {
namespace {

// Must equal the upload_url in upload_200.json, which the default route answers with.
const std::string kUploadUrl =
    "https://cdn.assemblyai.com/upload/f756988d-47e2-4ca3-96ce-04bb168f8f2a";
const char* kNoAudio =
    "Audio extraction produced no audio. The file may be damaged or have no sound track.";
// Used with regex_match, so the whole file name has to fit: ".tmpA1b2C3.wav" does, while a seventh
// character after ".tmp" does not.
const std::regex kTempName(R"(\.tmp[A-Za-z0-9]{6}\.wav)");

// Small media files made with ffmpeg's own test sources (one second of a test picture and a
// 440 Hz tone), each when a test first asks for it: ctest runs every test in its own process.
class Media {
 public:
  Media() : folder_(make_temp_folder("tessaro-speech-media")) {}
  ~Media() {
    // The error_code overload reports a failed removal without throwing, and an exception leaving
    // a destructor would end the process.
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // The name picks the recipe, and a file already in the folder is returned as it is, so each one
  // is made once per Media. An unknown name or a failed ffmpeg run throws std::runtime_error,
  // which GoogleTest reports as a failure of the test that asked.
  fs::path operator[](const std::string& name) {
    const fs::path path = folder_ / name;
    if (fs::exists(path)) return path;
    if (name == "broken.mp4") {
      std::string noise(8192, '\0');
      // The fixed seed gives the same noise on every run. The unsigned product wraps instead of
      // overflowing, and the shift by 16 skips the low bits, which repeat after short periods in
      // this kind of generator.
      unsigned state = 12345;
      for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
      write_bytes(path, noise);
      return path;
    }
    std::string inputs;
    if (name == "clip.mxf") {
      // MXF takes neither 10 pictures a second nor sound at 44.1 kHz.
      inputs =
          "-f lavfi -i testsrc=size=64x48:rate=25:duration=1 " + kTestTone + " -ar 48000 -shortest";
    } else if (name.starts_with("clip.")) {
      inputs = kTestClip;
    } else if (name == "elsewhere.mp4") {
      // Its index first, as a film read through a playlist must have it to give its sound.
      inputs = kTestPicture +
               " -f lavfi -i sine=frequency=880:duration=1 -pix_fmt yuv420p -shortest "
               "-movflags +faststart";
    } else if (name == "talk.m4a") {
      inputs = kTestTone;
    } else if (name == "silent.mp4") {
      // Only a picture input is given, so the file has no audio stream at all, unlike
      // emptyaudio.mkv below.
      inputs = kTestPicture + " -pix_fmt yuv420p";
    } else if (name == "emptyaudio.mkv") {
      // An audio track without a single packet: ffmpeg extracts it with status 0.
      inputs = kTestPicture + " " + kTestTone + " -af atrim=end_sample=0 -pix_fmt yuv420p";
    } else {
      throw std::runtime_error("no recipe for " + name);
    }
    if (!make_media(TESSARO_TEST_FFMPEG, path, inputs)) {
      throw std::runtime_error("could not make " + name);
    }
    return path;
  }

 private:
  fs::path folder_;
};

class UploadTest : public SpeechTest {
 protected:
  // A static SetUpTestSuite hides the one in the base class, so the base version is called by
  // hand. The ASSERT returns from this function at once, before media_ is made.
  static void SetUpTestSuite() {
    ASSERT_STRNE(TESSARO_TEST_FFMPEG, "") << "ffmpeg is needed (Debian package ffmpeg)";
    SpeechTest::SetUpTestSuite();
    media_ = std::make_unique<Media>();
  }
  static void TearDownTestSuite() {
    // Taken down in the reverse of the setup order: the media folder goes before the base class's
    // shared state.
    media_.reset();
    SpeechTest::TearDownTestSuite();
  }

  void SetUp() override {
    // The base fixture is set up first, since the lines below use its temporary folder and server.
    // A test may change setup_ or replace the route afterwards, and the next upload() uses what it
    // finds then.
    SpeechTest::SetUp();
    setup_.ffmpeg_candidates = {TESSARO_TEST_FFMPEG};
    setup_.temp_folder = temp_;
    setup_.log = &log_;
    seen_temp_files_.clear();
    // While the upload runs, the temporary file must exist, alone, owner-only.
    server().on("POST", "/v2/upload", [this](const httplib::Request&, httplib::Response& res) {
      // Listed before the answer is filled in, while the upload is still waiting for it and the
      // WAV must still be there.
      note_temp_files();
      res.status = 200;
      res.set_content(speech_fixture("upload_200.json"), "application/json");
    });
  }

  // Runs on a server thread, hence the lock around the shared list. The mask keeps the nine read,
  // write and execute bits, so a set-user-ID or sticky bit does not disturb the later comparison
  // with owner read and write.
  void note_temp_files() {
    std::lock_guard guard(mutex_);
    for (const auto& entry : fs::directory_iterator(temp_)) {
      seen_temp_files_.push_back(
          {entry.path(), fs::status(entry.path()).permissions() & fs::perms::all});
    }
  }

  Result<std::string> upload(const std::string& path) {
    return extract_and_upload(*vault_, keys_, http_, path, setup_);
  }

  // A stand-in for ffmpeg: a shell script.
  fs::path stand_in(const std::string& body) {
    // The path is the same on each call, so a second script replaces the first within a test.
    const fs::path script = root_ / "bin" / "ffmpeg";
    write_bytes(script, "#!/bin/sh\n" + body);
    // Without the execute bit the script could not be started, and the test would see a start
    // failure instead of the script's own behaviour.
    fs::permissions(script, fs::perms::owner_all);
    setup_.ffmpeg_candidates = {script};
    return script;
  }

  struct SeenFile {
    fs::path path;
    fs::perms perms;
  };

  // Static, so that tests run in one process share the files already made.
  static inline std::unique_ptr<Media> media_;
  ExtractionSetup setup_;
  std::ostringstream log_;
  std::mutex mutex_;
  std::vector<SeenFile> seen_temp_files_;
};

TEST_F(UploadTest, VideoSoundIsExtractedToATemporaryWavAndStreamed) {
  // The source is the generated file and the name is what the granted copy is called. The last
  // case puts clip.mov under an upper-case extension, so it is extracted only if the extension is
  // compared without regard to case.
  struct Case {
    const char* source;
    const char* name;
  } cases[] = {{"clip.mp4", "clip.mp4"},     {"clip.mov", "clip.mov"}, {"clip.mkv", "clip.mkv"},
               {"clip.webm", "clip.webm"},   {"clip.avi", "clip.avi"}, {"clip.mxf", "clip.mxf"},
               {"clip.mov", "INTERVIEW.MOV"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server().clear_requests();
    seen_temp_files_.clear();
    const fs::path file = granted_copy((*media_)[c.source], c.name);

    auto url = upload(file.string());
    ASSERT_TRUE(url) << url.error();
    EXPECT_EQ(*url, kUploadUrl);

    auto seen = requests();
    ASSERT_EQ(seen.size(), 1u);
    const auto& req = seen[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, "/v2/upload");
    EXPECT_EQ(req.header("authorization"), kSpeechKey);
    EXPECT_EQ(req.header("content-type"), "application/octet-stream");
    // The body goes out in chunks with no length announced, and without an Expect header there is
    // no wait for an interim answer before it is sent.
    EXPECT_TRUE(req.chunked);
    EXPECT_FALSE(req.has_header("content-length"));
    EXPECT_FALSE(req.has_header("expect"));
    // Compared as digests, so that a mismatch prints two short strings and not a whole WAV file.
    EXPECT_EQ(sha256_hex(req.body), sha256_hex(expected_wav(TESSARO_TEST_FFMPEG, file, root_)));

    MemoryByteSource received(req.body);
    auto layout = scan_wav(received);
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_EQ(layout->sample_rate, 16000u);
    EXPECT_EQ(layout->channels, 1u);
    // One channel of 16-bit samples takes 2 bytes per frame.
    EXPECT_EQ(layout->block_align, 2u);
    // One second at 16000 Hz is 16000 frames. The margin of 800 frames, 5 percent or 50 ms, leaves
    // room for codecs that pad or trim the ends.
    EXPECT_NEAR(static_cast<double>(layout->frames()), 16000.0, 800.0);

    // The size is asserted before element 0 is read: exactly one file was in the folder during the
    // request, and none is left after it.
    ASSERT_EQ(seen_temp_files_.size(), 1u);
    EXPECT_TRUE(std::regex_match(seen_temp_files_[0].path.filename().string(), kTempName))
        << seen_temp_files_[0].path;
    EXPECT_EQ(seen_temp_files_[0].perms, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(folder_entries(temp_).empty());
  }
  // Checked after all the cases, so no successful extraction wrote anything to the log.
  EXPECT_EQ(log_.str(), "");
}

TEST_F(UploadTest, OtherFilesAreSentUnchangedWithoutFfmpeg) {
  // This path does not exist, so any attempt to extract would end in an error. A successful upload
  // therefore shows that ffmpeg was not needed.
  setup_.ffmpeg_candidates = {root_ / "no-such-ffmpeg"};
  // 307207 bytes, which is no multiple of an even block size, so the last piece read is a short
  // one. The pattern repeats every 251 bytes, a prime, so a block that is lost, doubled or moved
  // changes the digest.
  std::string big(300 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  write_bytes(root_ / "notes", big);
  // The cases cover a sound file in either letter case, a name without an extension, and
  // "take.mp4.bak", where .mp4 stands in the middle and the last extension decides.
  struct Case {
    fs::path source;
    const char* name;
  } cases[] = {{(*media_)["talk.m4a"], "talk.m4a"},
               {(*media_)["talk.m4a"], "talk.M4A"},
               {root_ / "notes", "notes"},
               {root_ / "notes", "take.mp4.bak"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server().clear_requests();
    seen_temp_files_.clear();
    const fs::path file = granted_copy(c.source, c.name);
    auto url = upload(file.string());
    ASSERT_TRUE(url) << url.error();
    EXPECT_EQ(*url, kUploadUrl);
    auto seen = requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].chunked);
    EXPECT_EQ(seen[0].body.size(), fs::file_size(file));
    EXPECT_EQ(sha256_hex(seen[0].body), sha256_hex(read_file(file)));
    // No temporary file was there during the request: the granted file itself is the source of the
    // body.
    EXPECT_TRUE(seen_temp_files_.empty());
  }
}

TEST_F(UploadTest, FailedExtractionsAreReportedAndCleanedUp) {
  struct Case {
    const char* source;
    const char* message;
    const char* log_head;
  } cases[] = {
      {"broken.mp4", "Audio extraction failed (ffmpeg exit 1). See app logs for details.",
       "[ffmpeg] extract_audio failed:\n"},
      // This ffmpeg refuses outright when there is no audio stream to write.
      {"silent.mp4", "Audio extraction failed (ffmpeg exit 1). See app logs for details.",
       "[ffmpeg] extract_audio failed:\n"},
      // An audio track with no packets: ffmpeg ends with status 0 and an empty data chunk.
      {"emptyaudio.mkv", kNoAudio, "[ffmpeg] extract_audio produced no audio:\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    server().clear_requests();
    // The log is emptied for each case, because starts_with below would otherwise look at the
    // first case's entry.
    log_.str("");
    const fs::path file = granted_copy((*media_)[c.source], c.source);
    auto url = upload(file.string());
    ASSERT_FALSE(url);
    EXPECT_EQ(url.error(), c.message);
    // The two heads tell a failed run from one that ended with status 0 but gave no sound. What
    // follows the head is left open here.
    EXPECT_TRUE(log_.str().starts_with(c.log_head)) << log_.str();
    EXPECT_TRUE(log_.str().ends_with("\n"));
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(folder_entries(temp_).empty());
  }
  // ffmpeg's own words reach the log, not the message. (Which demuxer takes the noise for its
  // own, and so which words, depends on ffmpeg's version: the input it names is the descriptor
  // it was handed.)
  log_.str("");
  (void)upload(granted_copy((*media_)["broken.mp4"], "again.mp4").string());
  // The leading newline requires ffmpeg's words to start a line of their own, right after the head
  // or further down.
  EXPECT_NE(log_.str().find("\nfile:/dev/fd/3: "), std::string::npos) << log_.str();
}

// A playlist or a concatenation script named like a film would have ffmpeg extract the sound of
// media the user never granted (elsewhere in the home folder, or beside the granted file), and
// the upload send it to the speech service.
TEST_F(UploadTest, MediaThatNamesOtherFilesIsNeitherExtractedNorSent) {
  const fs::path elsewhere = home_ / "Videos" / "other.mp4";
  fs::create_directories(elsewhere.parent_path());
  // This film has real sound, so following a reference to it would give a successful extraction
  // and an upload, not a failure for some other reason.
  fs::copy_file((*media_)["elsewhere.mp4"], elsewhere);
  fs::create_directories(home_ / "Films");
  // Placed in the folder where the granted copies go, so that the bare name in the concatenation
  // script points to an existing neighbour.
  fs::copy_file(elsewhere, home_ / "Films" / "Secret.mp4");
  // A complete HLS playlist with a single segment. The end marker says that no further segments
  // follow, so a reader need not come back for more.
  const auto playlist = [](const std::string& entry) {
    return "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + entry + "\n#EXT-X-ENDLIST\n";
  };
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"a playlist naming a file address", playlist("file://" + elsewhere.string())},
      {"a playlist naming a relative path", playlist("../Videos/other.mp4")},
      {"a concatenation script", "ffconcat version 1.0\nfile Secret.mp4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server().clear_requests();
    log_.str("");
    write_bytes(root_ / "planted", c.content);
    // The .mov name sends the text down the extraction path; under a name that is not extracted it
    // would simply be uploaded as it is.
    const fs::path file = granted_copy(root_ / "planted", "clip.mov");
    auto url = upload(file.string());
    // A success is turned into text as well, so that a failing comparison shows the address that
    // came back.
    EXPECT_EQ(url ? "sent, answered " + *url : url.error(),
              "Audio extraction failed (ffmpeg exit 1). See app logs for details.");
    EXPECT_TRUE(log_.str().starts_with("[ffmpeg] extract_audio failed:\n")) << log_.str();
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(folder_entries(temp_).empty());
  }
}

TEST_F(UploadTest, RefusalsComeBeforeAnyEffectInTheirOrder) {
  // A stand-in that leaves a mark when it runs: none of these calls may start it.
  const fs::path mark = root_ / "ffmpeg-ran";
  stand_in("touch '" + mark.string() + "'\nexit 1\n");

  const fs::path granted = granted_copy((*media_)["clip.mp4"], "granted.mp4");
  // This file and the one outside the home folder do exist, so their refusals come from the
  // missing grant and the location, not from a missing file.
  const fs::path ungranted = home_ / "Other" / "secret.mp4";
  write_bytes(ungranted, "x");
  const fs::path outside = root_ / "outside.mp4";
  write_bytes(outside, "x");
  fs::create_directories(home_ / "Footage");
  // With the folder granted, the folder itself and a missing file inside it get past the denial
  // and are refused for what they are.
  grant_folder(home_ / "Footage");
  const std::string denial =
      "Tessaro can only reach files you have opened or saved from inside it. Use Open or Save to "
      "choose this file and it will work.";

  // An empty key means that nothing is stored. The first case has two reasons to be refused, and
  // its message shows that the key is looked at before the path.
  struct Case {
    const char* name;
    std::optional<std::string> key;
    fs::path path;
    std::string message;
  } cases[] = {
      {"no key beats a refused path", std::nullopt, ungranted,
       "No AssemblyAI API key set. Add it in Settings."},
      {"blank key", std::string("  "), granted, "No AssemblyAI API key set. Add it in Settings."},
      {"ungranted", kSpeechKey, ungranted, denial},
      {"outside home", kSpeechKey, outside, "Access denied: path is outside the home directory"},
      {"folder", kSpeechKey, home_ / "Footage", "Path is not a regular file"},
      {"missing", kSpeechKey, home_ / "Footage" / "gone.mp4",
       "Path validation failed: No such file or directory"},
      {"key that would split the request", std::string("abc\r\nx-other: 1"), granted,
       "Upload request failed: the value of header authorization contains a control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case, so that a key set for one is not found by the next.
    MemorySecretStore memory;
    KeyStore keys(memory);
    if (c.key) {
      // Storing succeeds even for the blank key and the one with a line break, so their refusals
      // have to come from extract_and_upload.
      ASSERT_TRUE(keys.set(*provider_account("assemblyai"), *c.key));
    }
    auto url = extract_and_upload(*vault_, keys, http_, c.path.string(), setup_);
    ASSERT_FALSE(url);
    EXPECT_TRUE(url.error().starts_with(c.message)) << url.error();
  }
  MemorySecretStore broken;
  // A store that cannot be read is reported in its own words and not as a missing key.
  broken.fail_reads("Failed to read key: the keyring is locked");
  KeyStore broken_keys(broken);
  auto url = extract_and_upload(*vault_, broken_keys, http_, granted.string(), setup_);
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error(), "Failed to read key: the keyring is locked");

  // The line-break case uses a granted film that would otherwise be extracted, so the missing mark
  // also shows that the header value is checked before ffmpeg starts.
  EXPECT_FALSE(fs::exists(mark));
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(folder_entries(temp_).empty());
}

TEST_F(UploadTest, FfmpegGetsExactlyItsArgumentsTheCheckedFileAndNoInput) {
  // The stand-in writes its arguments and whatever it can read from standard input, renames
  // another file over the path that was checked, copies what it reads from the descriptor it was
  // handed, then produces a real WAV file at the output path (the last argument).
  const fs::path args = root_ / "args";
  const fs::path input = root_ / "stdin";
  const fs::path handed = root_ / "handed";
  const fs::path decoy = home_ / "Films" / "decoy.mov";
  const fs::path wav = root_ / "ready.wav";
  // Made beforehand with the real ffmpeg, because the script can only copy a finished file into
  // place.
  ASSERT_TRUE(platform::run_tool(TESSARO_TEST_FFMPEG,
                                 ffmpeg_arguments((*media_)["talk.m4a"].string(), wav.string())));
  const fs::path file = granted_copy((*media_)["clip.mov"], "My Film.mov");
  write_bytes(decoy, "#EXTM3U\n");
  // The order of the steps matters: the rename comes before the read from descriptor 3, so the
  // bytes read there show whether the descriptor still leads to the checked file. The cat of
  // standard input returns only at its end, so an input left open would hang the test. The prefix
  // "file:" is cut from the last argument because cp needs a plain path.
  stand_in("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args.string() + "'\ncat > '" +
           input.string() + "'\nmv -f '" + decoy.string() + "' '" + file.string() +
           "'\ncat /dev/fd/3 > '" + handed.string() +
           "'\nfor a in \"$@\"; do last=\"$a\"; done\ncp '" + wav.string() +
           "' \"${last#file:}\"\n");

  // Named through a detour: the file checked and handed over is the resolved one.
  auto url = upload((home_ / "Films" / ".." / "Films" / "My Film.mov").string());
  ASSERT_TRUE(url) << url.error();

  std::vector<std::string> lines;
  std::istringstream in(read_file(args));
  // The script prints one argument per line, which can be split again because none of them
  // contains a line break.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 15u);
  ASSERT_TRUE(lines.back().starts_with("file:"));
  // Drops the 5 characters of "file:", so "file:/x/.tmpA1b2C3.wav" becomes "/x/.tmpA1b2C3.wav".
  // ffmpeg_arguments below adds the prefix again.
  const fs::path temp_file = lines.back().substr(5);
  EXPECT_EQ(temp_file.parent_path(), temp_);
  EXPECT_TRUE(std::regex_match(temp_file.filename().string(), kTempName));
  EXPECT_EQ(lines, ffmpeg_arguments("/dev/fd/3", temp_file.string()));
  EXPECT_EQ(read_file(input), "");
  // The path now holds the decoy, as the next check shows, yet the descriptor gave the content of
  // the film that was checked.
  EXPECT_EQ(read_file(handed), read_file((*media_)["clip.mov"]));
  EXPECT_EQ(read_file(file), "#EXTM3U\n");  // the rename did happen
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].body, read_file(wav));
  EXPECT_FALSE(fs::exists(temp_file));
}

TEST_F(UploadTest, FfmpegThatCannotRunOrDies) {
  const fs::path file = granted_copy((*media_)["clip.mp4"], "clip.mp4");
  struct Case {
    const char* name;
    // Called inside the loop and not while the table is built: the cases write the same script
    // path and the same setup_, so each must be prepared just before its upload.
    std::function<void()> prepare;
    std::string message;
  } cases[] = {
      {"not found",
       [&] {
         setup_.ffmpeg_candidates = {root_ / "a" / "ffmpeg", root_ / "b" / "ffmpeg"};
       },
       "FFmpeg binary not found. Ensure it is bundled with the application."},
      {"not executable",
       [&] {
         write_bytes(root_ / "plain" / "ffmpeg", "not a program");
         // The file exists and is therefore chosen, but it has no execute permission, so the
         // failure comes from starting it and not from finding it.
         setup_.ffmpeg_candidates = {root_ / "plain" / "ffmpeg"};
       },
       "FFmpeg failed to start: Permission denied"},
      {"killed", [&] { stand_in("kill -9 $$\n"); },
       "Audio extraction failed (ffmpeg exit ?). See app logs for details."},
      {"exit 3", [&] { stand_in("echo 'bad things' >&2\nexit 3\n"); },
       "Audio extraction failed (ffmpeg exit 3). See app logs for details."},
      {"status 0 but nothing written", [&] { stand_in("exit 0\n"); }, kNoAudio},
      {"status 0 and not a WAV",
       [&] { stand_in("for a in \"$@\"; do last=\"$a\"; done\necho hello > \"${last#file:}\"\n"); },
       kNoAudio},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    auto url = upload(file.string());
    ASSERT_FALSE(url);
    EXPECT_EQ(url.error(), c.message);
    EXPECT_TRUE(folder_entries(temp_).empty());
  }
  // The log is not emptied between these cases, so the entry is searched for. The first newline
  // after the words comes from echo and the second closes the entry.
  EXPECT_NE(log_.str().find("[ffmpeg] extract_audio failed:\nbad things\n\n"), std::string::npos)
      << log_.str();
  EXPECT_TRUE(requests().empty());
}

TEST_F(UploadTest, TemporaryFileProblems) {
  const fs::path file = granted_copy((*media_)["clip.mp4"], "clip.mp4");
  // The temporary file cannot be created in a folder that does not exist, and the system's reason
  // ends up in the message.
  setup_.temp_folder = root_ / "no-such-folder";
  auto url = upload(file.string());
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error(), "Failed to create temp file: No such file or directory");

  // A temporary folder whose name is not UTF-8: the file made there is removed again.
  setup_.temp_folder = root_ / "t\xff";
  fs::create_directories(setup_.temp_folder);
  url = upload(file.string());
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error(), "Invalid temp file path");
  EXPECT_TRUE(folder_entries(setup_.temp_folder).empty());
  EXPECT_TRUE(requests().empty());
}

TEST_F(UploadTest, UploadFailuresAreReportedAndTheTempFileRemoved) {
  const fs::path file = granted_copy((*media_)["clip.mkv"], "clip.mkv");
  const std::string unauthorized = speech_fixture("error_401_Unauthorized.openapi-example.json");
  struct Case {
    int status;
    std::string body;
    std::string message;  // the whole message, or its start when it ends in ": "
  } cases[] = {
      {401, unauthorized, "Upload failed (401 Unauthorized): " + unauthorized},
      {500, "", "Upload failed (500 Internal Server Error): "},
      {200, "<html>ok</html>", "Failed to parse upload response: "},
      {200, "{}", "No upload_url in response"},
      {200, R"({"upload_url": 42})", "No upload_url in response"},
      {200, std::string(200'000, '['),
       "Failed to parse upload response: nesting deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    seen_temp_files_.clear();
    // Replaces the route from SetUp for this case. The handler refers to c, which stays valid
    // because upload() returns within the same pass of the loop.
    server().on("POST", "/v2/upload", [&](const httplib::Request&, httplib::Response& res) {
      note_temp_files();
      res.status = c.status;
      res.set_content(c.body, "application/json");
    });
    auto url = upload(file.string());
    ASSERT_FALSE(url);
    // With status 200 a trailing ": " means that a parser's own words follow, so only the start is
    // compared. The 500 message ends the same way but is complete, since its body is empty, and is
    // compared whole.
    if (c.message.ends_with(": ") && c.status == 200) {
      EXPECT_TRUE(url.error().starts_with(c.message)) << url.error();
    } else {
      EXPECT_EQ(url.error(), c.message);
    }
    EXPECT_EQ(seen_temp_files_.size(), 1u);  // the WAV existed while it was sent
    EXPECT_TRUE(folder_entries(temp_).empty());
  }

  // From here on the connection itself fails, so there is no HTTP status to report and the message
  // has another start. The temporary WAV must be removed on this path too.
  route_to_closed_port(http_, server().ca_file());
  auto url = upload(file.string());
  ASSERT_FALSE(url);
  EXPECT_TRUE(url.error().starts_with("Upload request failed: ")) << url.error();
  EXPECT_TRUE(folder_entries(temp_).empty());
}

TEST_F(UploadTest, FindsFfmpegBesideTheProgramAndUsesTheSystemTempFolder) {
  // Without arguments the default candidates are used, so the build has to place an ffmpeg next to
  // the test program.
  auto found = resolve_ffmpeg_path();
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->filename(), "ffmpeg");
  EXPECT_EQ(found->parent_path(), fs::canonical("/proc/self/exe").parent_path());

  // The first candidate that exists wins, whatever kind of entry it is.
  fs::create_directories(root_ / "dir" / "ffmpeg");
  fs::create_symlink(root_ / "nowhere", root_ / "dangling");
  // The dangling link is passed over because the existence check follows it to nothing. The
  // directory is taken although it could never run, and the working ffmpeg after it is not
  // reached.
  auto first = resolve_ffmpeg_path({root_ / "dangling", root_ / "dir" / "ffmpeg", *found});
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, root_ / "dir" / "ffmpeg");

  fs::path seen_file;
  server().on("POST", "/v2/upload", [&](const httplib::Request&, httplib::Response& res) {
    // Other programs use the system's temporary folder too, so an entry must fit the name pattern
    // and have been written in the last five minutes, which leaves out older leftovers.
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
      const std::string name = entry.path().filename().string();
      if (std::regex_match(name, kTempName) &&
          fs::last_write_time(entry.path()) >
              fs::file_time_type::clock::now() - std::chrono::minutes(5)) {
        seen_file = entry.path();
      }
    }
    res.status = 200;
    res.set_content(speech_fixture("upload_200.json"), "application/json");
  });
  const fs::path file = granted_copy((*media_)["clip.webm"], "clip.webm");
  // No setup is passed, so ffmpeg and the temporary folder come from the defaults.
  auto url = extract_and_upload(*vault_, keys_, http_, file.string());
  ASSERT_TRUE(url) << url.error();
  // Needed before the next check: an empty path does not exist either, and the test would pass
  // without having seen a file.
  ASSERT_FALSE(seen_file.empty());
  EXPECT_FALSE(fs::exists(seen_file));
}

}  // namespace
}  // namespace tessaro::testing
