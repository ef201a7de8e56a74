/*
 * Works out where a tenant's files live and supplies its database key as hex text. Vault mode
 * reads the key from the vault, or stores a fresh random one. Passphrase mode reads or creates the
 * tenant's salt file and derives the key with Argon2id. Raw key bytes are wiped after encoding on
 * every path that produces them.
 */
#include "store/keys.h"

#include "lib/paths.h"
#include "lib/utf8.h"
#include "lib/wipe.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/random.h"

#include <argon2.h>

#include <array>
#include <cstdint>
#include <vector>

namespace merova::store_keys {

std::filesystem::path data_dir(const std::string* requested) {
  // Blank means white space only; a non-blank path is used untrimmed.
  if (requested != nullptr && !utf8::is_blank(*requested)) return path_from_utf8(*requested);
  return folders::app_data_dir();
}

std::filesystem::path database_file(const std::filesystem::path& dir, std::int64_t tenant) {
  // Tenant 42 gives tenant_42.db in `dir`.
  return dir / ("tenant_" + std::to_string(tenant) + ".db");
}

std::filesystem::path salt_file(const std::filesystem::path& dir, std::int64_t tenant) {
  return dir / ("tenant_" + std::to_string(tenant) + ".salt");
}

std::string vault_account(std::int64_t tenant) { return "db-key-tenant-" + std::to_string(tenant); }

SecretText to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  SecretText out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // The high nibble comes first, so byte 0xA7 becomes "a7".
    const char pair[2] = {kDigits[b >> 4], kDigits[b & 0x0F]};
    out.append(std::string_view(pair, 2));
  }
  return out;
}

bool is_key_text(std::string_view text) {
  // 32 bytes make 64 characters; uppercase digits are accepted as well.
  if (text.size() != kKeyBytes * 2) return false;
  for (char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

Result<SecretText> derive(std::string_view passphrase, std::span<const std::uint8_t> salt) {
  std::array<std::uint8_t, kKeyBytes> raw{};
  // Two passes, 19 × 1024 = 19,456 KiB of memory, one lane, and no secret or associated data.
  const int rc = argon2_hash(2, 19 * 1024, 1, passphrase.data(), passphrase.size(), salt.data(), salt.size(),
                             raw.data(), raw.size(), nullptr, 0, Argon2_id, ARGON2_VERSION_13);
  if (rc != ARGON2_OK) {
    // The raw bytes are wiped on both the failure and the success path.
    wipe_bytes(raw.data(), raw.size());
    return fail(argon2_error_message(rc));
  }
  SecretText key = to_hex(raw);
  wipe_bytes(raw.data(), raw.size());
  return key;
}

Result<SecretText> passphrase_key(const std::filesystem::path& dir, std::int64_t tenant, std::string_view passphrase) {
  const auto path = salt_file(dir, tenant);
  std::vector<std::uint8_t> salt;
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  // A new salt is written privately before derivation, so later unlocks read the same bytes and
  // derive the same key.
  if (ec || !std::filesystem::exists(st)) {
    salt.resize(kSaltBytes);
    if (auto filled = os_random::fill(salt); !filled) return fail(filled.error());
    if (auto written = write_file_replacing(path, salt, FileAccess::Private); !written) {
      return fail("Could not write " + utf8_of(path) + ": " + written.error());
    }
  } else {
    auto read = read_whole_file(path);
    if (!read) return fail(read.error());
    salt = std::move(*read);
  }
  return derive(passphrase, salt);
}

Result<SecretText> vault_key(Vault& vault, std::int64_t tenant) {
  const std::string account = vault_account(tenant);
  auto found = vault.read(kKeyService, account);
  if (!found) return fail(found.error());
  // The stored text is returned as it is; the caller checks its form with is_key_text.
  if (*found) return std::move(**found);
  std::array<std::uint8_t, kKeyBytes> raw{};
  if (auto st = os_random::fill(raw); !st) return fail(st.error());
  SecretText key = to_hex(raw);
  wipe_bytes(raw.data(), raw.size());
  // The key is stored before it is returned, so the next unlock reads the same one; if the write
  // fails, no key is handed out.
  if (auto st = vault.write(kKeyService, account, key.view()); !st) return fail(st.error());
  return key;
}

}  // namespace merova::store_keys
