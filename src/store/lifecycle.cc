#include "store/lifecycle.h"

#include "platform/files.h"
#include "store/connection.h"
#include "store/keys.h"

namespace merova {

Status unlock_store(StoreState& state, Vault& vault, std::int64_t tenant, const std::string* passphrase,
                    const std::string* data_dir) {
  const auto dir = store_keys::data_dir(data_dir);
  // Only the user may look into the store: folder 0700, its files 0600.
  if (auto st = make_directories(dir, FileAccess::Private); !st) return st;

  auto key = (passphrase != nullptr && !passphrase->empty()) ? store_keys::passphrase_key(dir, tenant, *passphrase)
                                                             : store_keys::vault_key(vault, tenant);
  if (!key) return fail(key.error());
  // Only 64 hex digits may reach the key statement; anything else stored in
  // the vault cannot be this file's key.
  if (!store_keys::is_key_text(key->view())) return fail(kWrongKeyText);

  // The engine makes its journal with the database file's mode.
  const auto path = store_keys::database_file(dir, tenant);
  if (auto st = make_private_file(path); !st) return st;
  auto db = sql::Db::open(path);
  if (!db) return fail(db.error());
  if (auto st = apply_key(*db, *key); !st) return st;
  auto file_kib = prepare_connection(*db, state.settings());
  if (!file_kib) return fail(file_kib.error());
  auto missing = live_indexes_missing(*db);
  if (!missing) return fail(missing.error());
  // A small file gets its indexes at once; building them for a large one
  // takes seconds, which the unlock does not wait for.
  const bool in_background = *missing && *file_kib > state.settings().inline_index_build_max_kib;
  if (*missing && !in_background) {
    if (auto st = build_live_indexes(*db); !st) return st;
  }
  if (auto st = state.swap_in(std::move(*db)); !st) return st;
  if (in_background) state.index_builder().start(path, std::move(*key), state.settings());
  return ok_status();
}

}  // namespace merova
