#include "store/lifecycle.h"

#include "platform/files.h"
#include "store/keys.h"
#include "store/schema.h"

namespace merova {
namespace {

// Applies the raw key and proves it opens the file.
Status apply_key(sql::Db& db, const SecretText& key) {
  SecretText statement;
  statement.reserve(key.size() + 32);
  statement.append("PRAGMA key = \"x'");
  statement.append(key.view());
  statement.append("'\";");
  if (auto st = db.exec(statement.c_str()); !st) return st;
  auto verify = db.prepare("SELECT count(*) FROM sqlite_master");
  if (!verify) return fail(kWrongKeyText);
  auto row = verify->step();
  if (!row || !*row) return fail(kWrongKeyText);
  return ok_status();
}

}  // namespace

Status unlock_store(StoreState& state, Vault& vault, std::int64_t tenant, const std::string* passphrase,
                    const std::string* data_dir) {
  const auto dir = store_keys::data_dir(data_dir);
  // Only the user may look into the store: folder 0700, its files 0600.
  if (auto st = make_directories(dir, FileAccess::Private); !st) return st;

  auto key = (passphrase != nullptr && !passphrase->empty())
                 ? store_keys::passphrase_key(dir, tenant, *passphrase)
                 : store_keys::vault_key(vault, tenant);
  if (!key) return fail(key.error());
  // Only 64 hex digits may reach the key statement; anything else stored in
  // the vault cannot be this file's key.
  if (!store_keys::is_key_text(key->view())) return fail(kWrongKeyText);

  // The engine makes its journal with the database file's mode.
  const auto file = store_keys::database_file(dir, tenant);
  if (auto st = make_private_file(file); !st) return st;
  auto db = sql::Db::open(file);
  if (!db) return fail(db.error());
  if (auto st = apply_key(*db, *key); !st) return st;
  if (auto st = db->exec(kSchemaScript); !st) return st;
  return state.swap_in(std::move(*db));
}

}  // namespace merova
