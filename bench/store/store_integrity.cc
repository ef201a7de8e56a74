// store_integrity DATA_DIR TENANT: opens a tenant's database with its key from the
// credential vault and prints the answer of PRAGMA integrity_check ("ok" when sound).
// A soak-test tool: it never creates a key or a file.
#include "platform/vault.h"
#include "store/keys.h"
#include "store/sqlite.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  using namespace merova;
  if (argc != 3) {
    std::cerr << "usage: store_integrity DATA_DIR TENANT\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::int64_t tenant = std::strtoll(argv[2], nullptr, 10);
  const auto file = store_keys::database_file(dir, tenant);
  if (!std::filesystem::exists(file)) {
    std::cerr << "no database " << file << "\n";
    return 1;
  }
  auto vault = make_system_vault();
  auto key = vault->read(store_keys::kKeyService, store_keys::vault_account(tenant));
  if (!key || !*key || !store_keys::is_key_text((**key).view())) {
    std::cerr << "no usable key in the vault\n";
    return 1;
  }
  auto db = sql::Db::open(file);
  if (!db) {
    std::cerr << db.error() << "\n";
    return 1;
  }
  SecretText statement;
  statement.append("PRAGMA key = \"x'");
  statement.append((**key).view());
  statement.append("'\";");
  if (auto st = db->exec(statement.c_str()); !st) {
    std::cerr << st.error() << "\n";
    return 1;
  }
  auto check = db->prepare("PRAGMA integrity_check");
  if (!check) {
    std::cerr << check.error() << "\n";
    return 1;
  }
  int rows = 0;
  bool sound = false;
  while (true) {
    auto row = check->step();
    if (!row) {
      std::cerr << row.error() << "\n";
      return 1;
    }
    if (!*row) break;
    const auto text = check->text(0).value_or("");
    std::cout << text << "\n";
    sound = (++rows == 1 && text == "ok");
  }
  return sound && rows == 1 ? 0 : 1;
}
