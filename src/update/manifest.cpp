/*
 * Turns a signed update document into a manifest the updater can act on. The document is JSON
 * whose "signed" member is itself text: a context prefix followed by a second JSON object.
 * `verify_signed_manifest` checks the signature over that text first, and only then parses the
 * inner object and checks its values one by one. The answer is built from the signed text alone;
 * the outer copies are merely compared with it. `normalize_sha256` and the URL check also serve
 * callers that hold single values.
 */
#include "update/manifest.hpp"

#include "base/json_read.hpp"
#include "update/ed25519.hpp"
#include "update/update_settings.hpp"
#include "update/version.hpp"

namespace tessaro {

namespace {

constexpr std::string_view kWhitespace = " \t\n\r\f\v";

// Text of nothing but whitespace gives an empty view. For " ab\n", first is 1 and last is 2, so
// substr(1, 2) gives "ab". The result points into `text` and must not outlive it.
std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhitespace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kWhitespace);
  return text.substr(first, last - first + 1);
}

// A member that must be text; nothing when it is missing or of another type.
const std::string* text_member(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return nullptr;
  // Points into `object` and copies nothing, so the pointer is valid only while that Json lives
  // unchanged.
  return &it->get_ref<const std::string&>();
}

// An optional text member: absent and null are both "not given"; another type is an error.
bool read_optional_text(const Json& object, const char* name, std::optional<std::string>& out) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Expects the text after the context prefix. A missing required member, or a member of the wrong
// type, rejects the whole body; unknown members are ignored. The values' form is left to the
// caller to check.
std::optional<UpdateManifest> parse_manifest_body(std::string_view text) {
  const auto parsed = parse_json_bounded(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const Json& body = *parsed;
  UpdateManifest manifest;
  const std::string* version = text_member(body, "version");
  const std::string* sha256 = text_member(body, "sha256");
  const std::string* url = text_member(body, "url");
  if (version == nullptr || sha256 == nullptr || url == nullptr) return std::nullopt;
  manifest.version = *version;
  manifest.sha256 = *sha256;
  manifest.url = *url;
  if (!read_optional_text(body, "notes", manifest.notes) ||
      !read_optional_text(body, "pub_date", manifest.pub_date)) {
    return std::nullopt;
  }
  return manifest;
}

}  // namespace

// The optional members are left out when not given, rather than written as null.
Json manifest_to_json(const UpdateManifest& manifest) {
  Json out = Json::object();
  out["version"] = manifest.version;
  out["sha256"] = manifest.sha256;
  out["url"] = manifest.url;
  if (manifest.pub_date) out["pub_date"] = *manifest.pub_date;
  if (manifest.notes) out["notes"] = *manifest.notes;
  return out;
}

Result<std::string> normalize_sha256(std::string_view text) {
  if (text.size() != 64) return fail("Manifest sha256 must be 64 hex characters");
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'F') {
      // Moves the letter by its distance from 'A': 'C' is 2 past 'A', so it becomes 'a' + 2, which
      // is 'c'.
      c = static_cast<char>(c - 'A' + 'a');
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return fail("Manifest sha256 contains non-hex characters");
    }
  }
  return lower;
}

// Drops the serialised address and keeps only the verdict; a caller about to send a request needs
// `parse_update_url` for the checked form.
Status validate_update_url(std::string_view text) {
  auto parsed = parse_update_url(text);
  if (!parsed) return fail(std::move(parsed.error()));
  return ok();
}

Result<UpdateManifest> verify_signed_manifest(std::string_view document,
                                              std::string_view public_key_base64) {
  const auto parsed = parse_json_bounded(document);
  if (!parsed) return fail("The update manifest is not valid JSON.");
  const Json& top = *parsed;

  const std::string* signed_text = text_member(top, "signed");
  if (signed_text == nullptr) {
    return fail(
        "This update manifest is not signed, so it can't be trusted. Nothing was downloaded.");
  }
  const std::string* signature_text = text_member(top, "signature");
  if (signature_text == nullptr) {
    return fail(
        "This update manifest carries no signature, so it can't be trusted. Nothing was "
        "downloaded.");
  }

  // Whitespace around the signature, such as a final line break, is tolerated. It has to be
  // trimmed here because the strict decoder refuses it.
  const auto signature = decode_base64_canonical(trim(*signature_text));
  if (!signature) return fail("The update manifest's signature is not valid base64.");
  if (signature->size() != 64) return fail("The update manifest's signature is the wrong length.");

  const auto key = decode_base64_canonical(public_key_base64);
  if (!key) return fail("The built-in update key is unreadable.");
  if (key->size() != 32) return fail("The built-in update key is the wrong length.");
  if (!ed25519_key_is_valid(*key))
    return fail("The built-in update key is not a valid Ed25519 key.");

  // The signature covers the bytes of the decoded string exactly as they stand. Parsing and
  // writing the inner JSON again before this check could change spacing or member order and break
  // a genuine signature.
  if (!ed25519_verify_strict(*signature, *signed_text, *key)) {
    return fail(
        "The update manifest's signature doesn't match. Either it wasn't published by Corvale or "
        "it was changed on the way here. Nothing was downloaded.");
  }

  const std::string_view prefix = update_settings::kContextPrefix;
  if (signed_text->size() <= 30 || !std::string_view(*signed_text).starts_with(prefix)) {
    return fail(
        "The update manifest is signed, but not as a Tessaro update. Nothing was downloaded.");
  }

  // The starts_with test above guarantees that the prefix can be cut off without running past the
  // end.
  auto manifest = parse_manifest_body(std::string_view(*signed_text).substr(prefix.size()));
  if (!manifest) return fail("The signed part of the update manifest is malformed.");

  if (auto version = parse_claimed_version(manifest->version); !version) {
    return fail(std::move(version.error()));
  }
  // Only the verdict is used: the manifest keeps the digest as signed, possibly in upper case, so
  // it must be normalized again before it is compared with a computed hash.
  if (auto digest = normalize_sha256(manifest->sha256); !digest) {
    return fail(std::move(digest.error()));
  }
  if (auto url = validate_update_url(manifest->url); !url) return fail(std::move(url.error()));

  // Unsigned copies exist for tools that read the document without checking it; when they
  // are given they must not tell a different story than the signed text.
  const std::pair<const char*, const std::string*> copies[] = {
      {"version", &manifest->version}, {"sha256", &manifest->sha256}, {"url", &manifest->url}};
  for (const auto& [name, signed_value] : copies) {
    const std::string* copy = text_member(top, name);
    // Compared byte for byte, so a digest copy that differs only in letter case already counts as
    // a disagreement.
    if (copy != nullptr && *copy != *signed_value) {
      return fail(std::string("The update manifest disagrees with itself about ") + name +
                  ". Nothing was downloaded.");
    }
  }
  return std::move(*manifest);
}

Result<UpdateManifest> verify_signed_manifest(std::string_view document) {
  return verify_signed_manifest(document, update_settings::update_public_key_base64());
}

}  // namespace tessaro
