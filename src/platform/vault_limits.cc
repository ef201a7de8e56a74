#include "platform/vault.h"

#include "lib/utf8.h"

#include <cstdint>
#include <optional>
#include <string>

namespace merova {
namespace {

// Number of UTF-16 code units of UTF-8 `text`; nullopt when it is not
// well-formed UTF-8.
std::optional<std::size_t> utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto cp = utf8::next(text, i);
    if (!cp) return std::nullopt;
    units += *cp >= 0x10000 ? 2 : 1;
  }
  return units;
}

}  // namespace

Status check_vault_account(std::string_view account) {
  // The platform addresses entries by C strings: a NUL would name another entry.
  if (account.find('\0') != std::string_view::npos) return fail("The account name contains a NUL character.");
  return ok_status();
}

Status check_vault_write(std::string_view account, std::string_view secret) {
  if (auto st = check_vault_account(account); !st) return st;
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
