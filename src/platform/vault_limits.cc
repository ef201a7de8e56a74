#include "platform/vault.h"

#include <cstdint>
#include <optional>
#include <string>

namespace merova {
namespace {

// Number of UTF-16 code units of UTF-8 `text`; nullopt when it is not
// well-formed UTF-8.
std::optional<std::size_t> utf16_units(std::string_view text) {
  std::size_t units = 0;
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  while (i < text.size()) {
    const std::uint8_t b = byte(i);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) {
      len = 1;
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07;
    } else {
      return std::nullopt;
    }
    if (i + len > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    units += cp >= 0x10000 ? 2 : 1;
    i += len;
  }
  return units;
}

}  // namespace

Status check_vault_write(std::string_view account, std::string_view secret) {
  const auto account_units = utf16_units(account);
  if (!account_units) return fail("The account name is not valid UTF-8 text.");
  if (*account_units > kVaultMaxAccountUnits) {
    return fail("The account name is too long for the credential vault (at most " +
                std::to_string(kVaultMaxAccountUnits) + " characters).");
  }
  const auto secret_units = utf16_units(secret);
  if (!secret_units) return fail("The secret is not valid UTF-8 text.");
  if (*secret_units > kVaultMaxSecretUnits) {
    return fail("The secret is too long for the credential vault (at most " + std::to_string(kVaultMaxSecretUnits) +
                " UTF-16 code units).");
  }
  return ok_status();
}

}  // namespace merova
