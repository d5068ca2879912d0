// Ed25519 in the strict form of RFC 8032 and the canonical base64 its keys and signatures
// travel in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// Standard base64 (RFC 4648 alphabet, padded, unused bits zero, nothing else in the text).
// Nothing when the text is not exactly that.
std::optional<std::string> decode_base64_canonical(std::string_view text);
std::string encode_base64(std::string_view bytes);

// True when `key` (32 bytes) is a canonical encoding of a point of the prime-order subgroup
// that is not of small order.
bool ed25519_key_is_valid(std::string_view key);

// Strict verification: refuses a non-canonical S and small-order or non-canonical A and R.
// Sizes other than 64 (signature) and 32 (key) are refused.
bool ed25519_verify_strict(std::string_view signature, std::string_view message,
                           std::string_view key);

}  // namespace tessaro
