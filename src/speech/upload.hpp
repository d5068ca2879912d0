// `extract_and_upload`: one granted media file to the speech service, its sound extracted first
// when it is a video file. Nothing is kept after the call; the temporary WAV file is removed on
// every way out.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ai/key_store.hpp"
#include "base/result.hpp"
#include "grants/vault.hpp"
#include "net/http_client.hpp"
#include "speech/audio_source.hpp"

namespace tessaro {

// Streams `file` to the upload endpoint in pieces of at most 4096 bytes, without announcing a
// length, and answers the upload URL. Failures: "Failed to open file for upload: <error>",
// "Upload request failed: <error>", and those of read_upload_answer.
Result<std::string> upload_file(HttpClient& http, std::string_view key,
                                const std::filesystem::path& file);

// The key is read before the path is looked at; the path must pass the grant policy and be a
// regular file; video files are converted to a 16 kHz mono WAV file first.
Result<std::string> extract_and_upload(const Vault& vault, const KeyStore& keys, HttpClient& http,
                                       std::string_view file_path,
                                       const ExtractionSetup& setup = {});

}  // namespace tessaro
