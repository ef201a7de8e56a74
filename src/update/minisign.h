// Minisign signatures (Ed25519), checked with OpenSSL.
//
// Keys and signatures arrive as base64 of the whole minisign file: the public
// key file (a comment line and the key line) and the signature file (a
// comment line, the signature line, the trusted comment line and the global
// signature line). Both the prehashed ("ED", BLAKE2b-512 of the data) and the
// legacy ("Ed", the data itself) algorithms are accepted. Thread-safe.
#pragma once

#include "lib/result.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace merova {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Decodes the base64 of a public-key file. Fails with a text naming the
// public key when the base64 does not decode, "Invalid encoding in minisign
// data" when the file is malformed, or "Unexpected signature algorithm" when
// it is not an Ed25519 key.
Result<MinisignPublicKey> decode_minisign_public_key(std::string_view base64_file);

// Verifies `signature_base64_file` over `data`. Failure texts: one naming the
// signature when its base64 does not decode; "Invalid encoding in minisign
// data"; "This signature algorithm is not supported by this implementation";
// "The signature was created with a different key than the one provided";
// "The signature verification failed" (data or trusted comment altered).
Status verify_minisign(const MinisignPublicKey& key, std::string_view signature_base64_file,
                       std::span<const std::uint8_t> data);

}  // namespace merova
