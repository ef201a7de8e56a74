/*
 * Stores, reads and removes token text in the vault under one fixed service name, passing any
 * vault error through as a failure.
 */
#include "store/tokens.h"

#include <string>

namespace merova::tokens {

Status set(Vault& vault, std::string_view kind, std::string_view value) {
  return vault.write(kTokenService, kind, value);
}

Outcome get(Vault& vault, std::string_view kind) {
  auto found = vault.read(kTokenService, kind);
  if (!found) return fail(found.error());
  // An absent entry is a successful null, not a failure.
  if (!*found) return Json(nullptr);
  return Json(std::string((*found)->view()));
}

Status clear(Vault& vault, std::string_view kind) {
  auto removed = vault.remove(kTokenService, kind);
  if (!removed) return fail(removed.error());
  return ok_status();
}

}  // namespace merova::tokens
