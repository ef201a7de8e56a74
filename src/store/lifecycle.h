// The store's lifecycle: unlocking a tenant's database (finding its key,
// opening, verifying, giving it the schema) and swapping it in.
#pragma once

#include "lib/result.h"
#include "platform/vault.h"
#include "store/store_state.h"

#include <cstdint>
#include <string>

namespace merova {

// Opens tenant `tenant`'s database in the data directory (`data_dir` when
// not blank, else the application data directory) with its key: derived
// from `passphrase` when that is given and not empty, else from the vault.
// All the slow work happens before `state`'s mutex is taken; the mutex is
// held only to swap the connection. Live-row indexes a large file lacks are
// built afterwards in the background (see IndexBuilder). On failure `state`
// is unchanged (a key or salt created on the way stays). Pointers may be
// null (absent).
Status unlock_store(StoreState& state, Vault& vault, std::int64_t tenant, const std::string* passphrase,
                    const std::string* data_dir);

}  // namespace merova
