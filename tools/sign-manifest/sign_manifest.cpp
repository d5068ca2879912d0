// The publisher's manifest-signing tool; see README.md beside this file.
#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/atomic_file.hpp"
#include "base/json.hpp"
#include "base/result.hpp"
#include "update/ed25519.hpp"
#include "update/manifest.hpp"
#include "update/sha256.hpp"
#include "update/update_settings.hpp"

namespace tessaro {
namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  sign-manifest keygen <secret-key-file>\n"
    "  sign-manifest public-key <secret-key-file>\n"
    "  sign-manifest sign <secret-key-file> --version V (--sha256 HEX | --sha256-of FILE)\n"
    "                --url URL [--notes TEXT | --notes-file FILE] [--pub-date TEXT] [--out FILE]\n";

// The 64-byte libsodium secret key; wiped when it goes out of scope.
struct SecretKey {
  // libsodium lays this out as the 32-byte seed followed by the 32-byte public key, which is why
  // public_half can slice the second half instead of deriving it.
  unsigned char bytes[crypto_sign_SECRETKEYBYTES] = {};
  // sodium_memzero is used because a plain memset on a dying object may be optimised away.
  ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }
  std::string public_half() const {
    return std::string(reinterpret_cast<const char*>(bytes) + crypto_sign_SEEDBYTES,
                       crypto_sign_PUBLICKEYBYTES);
  }
};

Result<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read " + path);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("cannot read " + path);
  return data;
}

// Lets a base64 key file end in a newline, as the one keygen writes does. Text of nothing but
// whitespace gives an empty string.
std::string trim(const std::string& text) {
  const char* ws = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(ws);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(ws) - first + 1);
}

// Fills key from a file holding a seed or a full secret key, raw or in base64. Use key only when
// this returns ok: on a mismatched public half it has already been filled.
Status load_secret_key(const std::string& path, SecretKey& key) {
  auto data = read_file(path);
  if (!data) return fail(data.error());
  std::string raw;
  // Size alone tells raw from base64: 32 and 64 bytes encode to 44 and 88 characters, so neither
  // encoded form can be taken for a raw key. Raw data is not trimmed, since a key byte may happen
  // to equal a whitespace character.
  if (data->size() == crypto_sign_SEEDBYTES || data->size() == crypto_sign_SECRETKEYBYTES) {
    raw = std::move(*data);
  } else if (auto decoded = decode_base64_canonical(trim(*data));
             decoded && (decoded->size() == crypto_sign_SEEDBYTES ||
                         decoded->size() == crypto_sign_SECRETKEYBYTES)) {
    raw = std::move(*decoded);
  } else {
    sodium_memzero(data->data(), data->size());
    return fail(path + " is not an Ed25519 seed or secret key (32 or 64 bytes, raw or base64)");
  }
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  // Only the first 32 bytes of raw are read. Both halves of key are rebuilt from that seed, so
  // short and long files end in the same 64-byte form.
  crypto_sign_seed_keypair(public_key, key.bytes,
                           reinterpret_cast<const unsigned char*>(raw.data()));
  // A bare seed has no public half to compare. For 64 bytes the stored half must match the derived
  // one, because signing with a mismatched pair gives signatures that do not verify.
  const bool consistent =
      raw.size() == crypto_sign_SEEDBYTES ||
      sodium_memcmp(public_key, raw.data() + crypto_sign_SEEDBYTES, sizeof public_key) == 0;
  sodium_memzero(raw.data(), raw.size());
  sodium_memzero(data->data(), data->size());
  if (!consistent) return fail(path + ": the public half does not belong to the seed");
  return ok();
}

// Writes the new secret key as one base64 line and prints only the public key to standard output.
// Returns 0 on success and 1 on failure.
int keygen(const std::string& path) {
  SecretKey key;
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  crypto_sign_keypair(public_key, key.bytes);
  std::string text =
      encode_base64(std::string_view(reinterpret_cast<const char*>(key.bytes), sizeof key.bytes));
  text += '\n';
  // O_EXCL: an existing key is never overwritten by accident.
  const mode_t old_mask = ::umask(077);
  // With the mask at 077 the file is created readable and writable by its owner alone, so there is
  // no moment when others could open it. The old mask is restored straight after.
  std::FILE* file = std::fopen(path.c_str(), "wx");
  ::umask(old_mask);
  if (file == nullptr) {
    sodium_memzero(text.data(), text.size());
    std::cerr << "[sign-manifest] cannot create " << path << " (does it exist already?)\n";
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Buffered data may reach the disk only at fclose, so its result counts as part of the write. On
  // failure the partial file is removed, which also lets a retry pass the exclusive create.
  const bool closed = std::fclose(file) == 0;
  sodium_memzero(text.data(), text.size());
  if (!written || !closed) {
    std::remove(path.c_str());
    std::cerr << "[sign-manifest] cannot write " << path << "\n";
    return 1;
  }
  std::cout << encode_base64(key.public_half()) << "\n";
  return 0;
}

int print_public_key(const std::string& path) {
  SecretKey key;
  if (auto loaded = load_secret_key(path, key); !loaded) {
    std::cerr << "[sign-manifest] " << loaded.error() << "\n";
    return 1;
  }
  std::cout << encode_base64(key.public_half()) << "\n";
  return 0;
}

// Builds the manifest, signs its text and wraps both in the published JSON document. Nothing is
// written here; the caller gets the finished text or an error.
Result<std::string> build_document(const SecretKey& key,
                                   const std::map<std::string, std::string>& options) {
  auto option = [&](const char* name) -> std::optional<std::string> {
    auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
  };
  // Comparing the two negations is true when both digest options are given or both are absent, so
  // exactly one must be present. Notes may be left out but not given twice.
  if (!option("--version") || !option("--url") || (!option("--sha256") == !option("--sha256-of")) ||
      (option("--notes") && option("--notes-file"))) {
    return fail(std::string("missing or conflicting options\n") + kUsage);
  }
  std::string digest;
  if (auto given = option("--sha256")) {
    digest = *given;
  } else {
    std::ifstream in(*option("--sha256-of"), std::ios::binary);
    if (!in) return fail("cannot read " + *option("--sha256-of"));
    Sha256 hash;
    std::vector<char> buffer(1 << 16);
    // The last short read sets the fail state yet still delivers bytes, hence the gcount test. A
    // 70000-byte file gives 65536 bytes, then 4464, then 0, which ends the loop.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
      hash.update(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    if (in.bad()) return fail("cannot read " + *option("--sha256-of"));
    digest = hash.finish_hex();
  }
  std::optional<std::string> notes = option("--notes");
  if (auto file = option("--notes-file")) {
    auto text = read_file(*file);
    if (!text) return fail(text.error());
    notes = std::move(*text);
  }

  Json manifest = Json::object();
  manifest["version"] = *option("--version");
  manifest["sha256"] = digest;
  manifest["url"] = *option("--url");
  if (notes) manifest["notes"] = *notes;
  if (auto date = option("--pub-date")) manifest["pub_date"] = *date;
  std::string manifest_text;
  try {
    manifest_text = manifest.dump();  // throws on text that is not UTF-8
  } catch (const Json::exception&) {
    return fail("the notes and other values must be UTF-8 text");
  }
  // The prefix is part of the signed bytes, so a signature over the bare manifest text would not
  // match.
  const std::string signed_text = std::string(update_settings::kContextPrefix) + manifest_text;

  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr,
                       reinterpret_cast<const unsigned char*>(signed_text.data()),
                       signed_text.size(), key.bytes);

  Json document = Json::object();
  // The exact signed string is embedded, so a verifier can check those bytes without having to
  // reproduce this JSON formatting.
  document["signed"] = signed_text;
  document["signature"] =
      encode_base64(std::string_view(reinterpret_cast<const char*>(signature), sizeof signature));
  // These copies sit outside the signed text and are taken from the same manifest object, so they
  // agree with it. Notes and date appear only inside the signed text.
  document["version"] = manifest["version"];
  document["sha256"] = manifest["sha256"];
  document["url"] = manifest["url"];
  std::string text = document.dump(2) + "\n";

  // The application's own verifier has the last word: never publish what it would refuse.
  if (auto checked = verify_signed_manifest(text, encode_base64(key.public_half())); !checked) {
    return fail("the application would refuse this manifest: " + checked.error());
  }
  return text;
}

int sign(const std::string& key_path, const std::vector<std::string>& rest) {
  std::map<std::string, std::string> options;
  // Options come in name and value pairs, so i always lands on a name. A value is taken as it
  // stands, even if it begins with dashes.
  for (std::size_t i = 0; i < rest.size(); i += 2) {
    static const char* kKnown[] = {"--version", "--sha256",     "--sha256-of", "--url",
                                   "--notes",   "--notes-file", "--pub-date",  "--out"};
    bool known = false;
    for (const char* name : kKnown) known = known || rest[i] == name;
    // Unknown names, a name without a value and repeats are refused before the key file is opened.
    // Exit code 2 marks such command-line errors; later failures return 1.
    if (!known || i + 1 >= rest.size() || options.contains(rest[i])) {
      std::cerr << "[sign-manifest] bad option " << rest[i] << "\n" << kUsage;
      return 2;
    }
    options[rest[i]] = rest[i + 1];
  }
  SecretKey key;
  if (auto loaded = load_secret_key(key_path, key); !loaded) {
    std::cerr << "[sign-manifest] " << loaded.error() << "\n";
    return 1;
  }
  auto document = build_document(key, options);
  if (!document) {
    std::cerr << "[sign-manifest] " << document.error() << "\n";
    return 1;
  }
  if (auto out = options.find("--out"); out != options.end()) {
    // Replaced whole: a failed write must not leave the previous good manifest cut short.
    if (auto written = write_file_atomically(out->second, *document); !written) {
      std::cerr << "[sign-manifest] cannot write " << out->second << ": " << written.error()
                << "\n";
      return 1;
    }
  } else {
    std::cout << *document;
  }
  return 0;
}

int run(int argc, char** argv) {
  // Must come before any key work. A negative result is the only failure; libsodium returns 1 when
  // it was already initialised.
  if (sodium_init() < 0) {
    std::cerr << "[sign-manifest] libsodium could not start\n";
    return 1;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "keygen") return keygen(args[1]);
  if (args.size() == 2 && args[0] == "public-key") return print_public_key(args[1]);
  if (args.size() >= 2 && args[0] == "sign") {
    return sign(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  std::cerr << kUsage;
  return 2;
}

}  // namespace
}  // namespace tessaro

int main(int argc, char** argv) { return tessaro::run(argc, argv); }
