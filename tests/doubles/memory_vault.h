// An in-memory credential vault for tests that must force a vault failure
// the real Secret Service cannot be made to produce on demand (a refused
// write after a successful read, say). Same limits as the real vault.
// Not thread-safe.
#pragma once

#include "platform/vault.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace merova {

class MemoryVault final : public Vault {
 public:
  // When set, the operation fails with this text and changes nothing.
  std::optional<std::string> fail_reads, fail_writes, fail_removes;

  Result<std::optional<SecretText>> read(std::string_view service, std::string_view account) override {
    if (fail_reads) return fail(*fail_reads);
    auto it = entries_.find(key(service, account));
    if (it == entries_.end()) return std::optional<SecretText>();
    return std::optional<SecretText>(SecretText(it->second));
  }

  Status write(std::string_view service, std::string_view account, std::string_view secret) override {
    if (fail_writes) return fail(*fail_writes);
    if (auto checked = check_vault_write(account, secret); !checked) return checked;
    entries_[key(service, account)] = std::string(secret);
    return ok_status();
  }

  Result<bool> remove(std::string_view service, std::string_view account) override {
    if (fail_removes) return fail(*fail_removes);
    return entries_.erase(key(service, account)) > 0;
  }

  std::size_t size() const { return entries_.size(); }

 private:
  static std::pair<std::string, std::string> key(std::string_view s, std::string_view a) {
    return {std::string(s), std::string(a)};
  }
  std::map<std::pair<std::string, std::string>, std::string> entries_;
};

}  // namespace merova
