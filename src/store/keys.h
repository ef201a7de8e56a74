// Where the tenant files live and where each tenant's database key comes
// from: a random key kept in the credential vault (vault mode) or a key
// derived with Argon2id from a passphrase and the tenant's salt file
// (passphrase mode). Keys travel as 64 lowercase hex digits in a SecretText.
#pragma once

#include "lib/result.h"
#include "platform/secret_text.h"
#include "platform/vault.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace merova::store_keys {

inline constexpr const char* kKeyService = "com.merova.desktop";
inline constexpr std::size_t kKeyBytes = 32;
inline constexpr std::size_t kSaltBytes = 16;

// The `dataDir` argument when it is given and not blank (Unicode white
// space), used untrimmed; otherwise the application data directory.
std::filesystem::path data_dir(const std::string* requested);

std::filesystem::path database_file(const std::filesystem::path& dir, std::int64_t tenant);
std::filesystem::path salt_file(const std::filesystem::path& dir, std::int64_t tenant);
std::string vault_account(std::int64_t tenant);

// Lowercase hex, two digits per byte, high nibble first.
SecretText to_hex(std::span<const std::uint8_t> bytes);

// True for exactly 64 hex digits, the only key text the key statement takes.
bool is_key_text(std::string_view text);

// Argon2id (v19, 19456 KiB, 2 passes, 1 lane) of `passphrase` with `salt`,
// as key text; fails with the derivation's own message.
Result<SecretText> derive(std::string_view passphrase, std::span<const std::uint8_t> salt);

// Passphrase mode: reads the tenant's salt file, or writes 16 fresh random
// bytes as a new one when it cannot be found, then derives the key.
Result<SecretText> passphrase_key(const std::filesystem::path& dir, std::int64_t tenant, std::string_view passphrase);

// Vault mode: the stored key, or a fresh random key stored first when the
// vault has no entry for the tenant.
Result<SecretText> vault_key(Vault& vault, std::int64_t tenant);

}  // namespace merova::store_keys
