// Throw-away Ed25519 keys and signed manifest documents for tests.
#pragma once

#include <sodium.h>

#include <string>
#include <string_view>

#include "base/json.hpp"
#include "update/ed25519.hpp"
#include "update/update_settings.hpp"

namespace tessaro::testing {

// Holds both keys as raw bytes, the form libsodium takes; only the public key is offered as
// base64, as the verifier expects it.
struct TestKey {
  std::string public_key;  // 32 bytes
  std::string secret_key;  // 64 bytes

  std::string public_base64() const { return encode_base64(public_key); }

  std::string sign(std::string_view message) const {
    unsigned char signature[crypto_sign_BYTES];
    // Detached means the result is the signature alone, without the message. Its length is fixed
    // at crypto_sign_BYTES, so no length is asked for. The call reads a full secret key, so the
    // key must come from a successful make_test_key.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), reinterpret_cast<const unsigned char*>(secret_key.data()));
    return std::string(reinterpret_cast<const char*>(signature), sizeof signature);
  }
};

inline TestKey make_test_key() {
  // sodium_init returns 1 when it has already run, so only a negative value is a failure and
  // repeated calls are fine.
  if (sodium_init() < 0) return {};
  TestKey key;
  // libsodium writes straight into these buffers, so they need their full size first.
  key.public_key.resize(crypto_sign_PUBLICKEYBYTES);
  key.secret_key.resize(crypto_sign_SECRETKEYBYTES);
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(key.public_key.data()),
                      reinterpret_cast<unsigned char*>(key.secret_key.data()));
  return key;
}

inline Json manifest_body(const std::string& version, const std::string& sha256,
                          const std::string& url) {
  return Json{{"version", version}, {"sha256", sha256}, {"url", url}};
}

// A document whose `signed` text is exactly `signed_text`, signed by `key`.
inline Json document_for(const TestKey& key, const std::string& signed_text) {
  // The same string is stored and signed, so no later change of JSON formatting can part the two.
  return Json{{"signed", signed_text}, {"signature", encode_base64(key.sign(signed_text))}};
}

// The document the publisher's tool would write: prefix + body, signature, unsigned copies.
inline Json signed_document(const TestKey& key, const Json& body) {
  Json document = document_for(key, std::string(update_settings::kContextPrefix) + body.dump());
  for (const char* name : {"version", "sha256", "url"}) {
    // A member missing from body gets no copy at all, rather than a null one.
    if (body.contains(name)) document[name] = body[name];
  }
  return document;
}

}  // namespace tessaro::testing
