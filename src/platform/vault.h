// The credential vault: the user's per-user store for secrets, addressed by
// (service, account). Used for the tenants' database keys and named tokens.
//
// Every operation is synchronous and independent; the vault holds no lock of
// its own, so two writes to one address race and the later one wins. Errors
// are one line of English text (the platform's own description where there
// is one). "No entry" is not an error: reads answer nullopt, removals false.
//
// Implementations: vault_secret_service.cc (Secret Service through
// libsecret); tests/doubles/memory_vault.h is an in-memory double for tests
// that must force a failure.
#pragma once

#include "lib/result.h"
#include "platform/secret_text.h"

#include <memory>
#include <optional>
#include <string_view>

namespace merova {

// The vault's limits, checked before anything is written: the secret in
// UTF-16 code units and the account name in characters (UTF-16 code units).
inline constexpr std::size_t kVaultMaxSecretUnits = 1280;
inline constexpr std::size_t kVaultMaxAccountUnits = 513;

class Vault {
 public:
  virtual ~Vault() = default;

  // The secret of (service, account); nullopt when there is no such entry.
  virtual Result<std::optional<SecretText>> read(std::string_view service, std::string_view account) = 0;

  // Creates or replaces the entry. `secret` must be UTF-8 text within the
  // limits above; otherwise nothing is written and an error is returned.
  // The vault keeps no copy of `secret` beyond the platform's own.
  virtual Status write(std::string_view service, std::string_view account, std::string_view secret) = 0;

  // Deletes the entry: true when one was deleted, false when there was none.
  virtual Result<bool> remove(std::string_view service, std::string_view account) = 0;
};

// The vault of the running session (the Secret Service on Linux). Never
// null; connection problems show up as errors of the operations.
std::unique_ptr<Vault> make_system_vault();

// Refuses an account name the platform cannot address exactly (one that
// holds a NUL character).
Status check_vault_account(std::string_view account);

// Checks the address, the limits and the UTF-8 encoding of a write. Shared by the
// implementations so they refuse exactly the same values.
Status check_vault_write(std::string_view account, std::string_view secret);

}  // namespace merova
