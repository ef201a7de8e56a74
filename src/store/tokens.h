// Named tokens in the credential vault (service "com.merova.desktop.token",
// account = the token's kind). No store lock is involved.
#pragma once

#include "lib/result.h"
#include "platform/vault.h"

#include <string_view>

namespace merova::tokens {

inline constexpr const char* kTokenService = "com.merova.desktop.token";

Status set(Vault& vault, std::string_view kind, std::string_view value);
// The stored text, or null when there is no entry.
Outcome get(Vault& vault, std::string_view kind);
// Removes the entry; no entry is not an error.
Status clear(Vault& vault, std::string_view kind);

}  // namespace merova::tokens
