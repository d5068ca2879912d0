/*
 * Wraps libsodium's Ed25519 and base64 calls in functions that take string views and answer with
 * plain values. Manifest verification decodes key and signature, checks the key, then verifies the
 * signed text. A libsodium that failed to initialise makes both Ed25519 checks answer false.
 */
#include "update/ed25519.hpp"

#include <sodium.h>

#include <utility>

#include "base/base64.hpp"

namespace tessaro {

namespace {

bool sodium_ready() {
  // sodium_init is idempotent and thread-safe; it answers 1 when already initialised.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::optional<std::string> decode_base64_canonical(std::string_view text) {
  auto bytes = decode_base64_strict(text);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::string encode_base64(std::string_view bytes) {
  // The length includes a terminating zero: 3 bytes need 5 characters here, and 4 remain after the
  // resize.
  const std::size_t size = sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string out(size, '\0');
  sodium_bin2base64(out.data(), out.size(), bytes_of(bytes), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(size - 1);  // the terminating zero
  return out;
}

bool ed25519_key_is_valid(std::string_view key) {
  // The size is compared first because libsodium gets a bare pointer and reads 32 bytes from it.
  return sodium_ready() && key.size() == crypto_sign_ed25519_PUBLICKEYBYTES &&
         crypto_core_ed25519_is_valid_point(bytes_of(key)) == 1;
}

bool ed25519_verify_strict(std::string_view signature, std::string_view message,
                           std::string_view key) {
  if (!sodium_ready() || signature.size() != crypto_sign_ed25519_BYTES ||
      key.size() != crypto_sign_ed25519_PUBLICKEYBYTES) {
    return false;
  }
  // libsodium answers 0 for a signature that matches.
  return crypto_sign_ed25519_verify_detached(bytes_of(signature), bytes_of(message), message.size(),
                                             bytes_of(key)) == 0;
}

}  // namespace tessaro
