/*
 * Tests how the store unlocks, locks and keys its per-tenant database files, through StoreHarness
 * calls such as store_unlock, store_lock and store_get. In passphrase mode the key is derived from
 * the passphrase and a salt file beside the database. In vault mode, with no passphrase or an
 * empty one, a random hex key is kept in a Vault: the MemoryVault double or the system keyring.
 * The tests check file modes, the derivation, error texts for wrong keys, bad folders and locked
 * or poisoned stores, and that a failed unlock leaves an open tenant usable.
 */
#include "store/lifecycle.h"
#include "platform/folders.h"
#include "store/keys.h"
#include "store_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace merova::testing {
namespace {

// Without a passphrase this gives vault-mode arguments; an empty string is still sent as a member,
// and the store also treats that as vault mode.
Json unlock_args(std::int64_t tenant, const TempDir& dir, std::optional<std::string> passphrase = std::nullopt) {
  Json a = {{"tenantId", tenant}, {"dataDir", dir.str()}};
  if (passphrase) a["passphrase"] = *passphrase;
  return a;
}

// One master/parties row whose record is just a name, the same object store_get returns for that
// id.
Json upsert_one(std::int64_t tenant, std::int64_t id, const std::string& name) {
  return {{"tenantId", tenant},
          {"resource", "master/parties"},
          {"rows", Json::array({{{"id", id}, {"updatedAt", "2024-01-01"}, {"record", {{"name", name}}}}})}};
}

Json get_one(std::int64_t tenant, std::int64_t id) {
  return {{"tenantId", tenant}, {"resource", "master/parties"}, {"id", id}};
}

void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
  // The file is truncated first, so a shorter write replaces all its bytes, as the short-salt test
  // needs.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// On a shared machine only the user may read the store, whatever the umask:
// a new folder is made 0700, the database and key files 0600, and an older
// database of the user's with a wider mode is narrowed.
TEST(StoreFiles, OnlyTheUserMayReadTheStore) {
  TempDir base;
  MemoryVault vault;
  StoreHarness store(vault);
  // With umask 022, new folders would be 0755 and new files 0644, so the 0700 and 0600 checked
  // below show that the store sets the modes itself.
  const mode_t old_umask = ::umask(022);
  const std::filesystem::path dir = base.path() / "new" / "store";
  ok_value(store.call("store_unlock", {{"tenantId", 3}, {"passphrase", "pw"}, {"dataDir", dir.string()}}));
  ok_value(store.call("store_bulk_upsert", upsert_one(3, 1, "Asha")));
  write_bytes(dir / "tenant_4.db", "");
  std::filesystem::permissions(dir / "tenant_4.db", std::filesystem::perms(0644));
  // Tenant 4 unlocks in vault mode, so it has no salt file and only its database mode is checked.
  ok_value(store.call("store_unlock", {{"tenantId", 4}, {"dataDir", dir.string()}}));
  ::umask(old_umask);
  const std::pair<const char*, unsigned> cases[] = {
      {"", 0700}, {"tenant_3.db", 0600}, {"tenant_3.salt", 0600}, {"tenant_4.db", 0600}};
  for (const auto& [name, mode] : cases) {
    struct stat st {};
    ASSERT_EQ(::lstat((dir / name).c_str(), &st), 0) << name;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits of st_mode.
    EXPECT_EQ(st.st_mode & 07777, mode) << name;
  }
}

TEST(StoreKeys, Argon2idKnownAnswer) {
  const std::uint8_t salt[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  auto key = store_keys::derive("correct horse", salt);
  ASSERT_TRUE(key.ok()) << key.error();
  // The salt and passphrase are fixed, so any change to the derivation's parameters changes this
  // expected key text.
  EXPECT_EQ(key->view(), "59261a0a7884df92e0302f3ad5eb49933ade68b0077d1c82bc34c7bb9aa76036");
}

TEST(StoreKeys, BlankDataDirSelectsAppDataDir) {
  // Blank also covers Unicode spaces such as the no-break and ideographic spaces, not only ASCII
  // whitespace.
  const std::string cases[] = {"", "   ", "\t\n", "\u00a0\u3000 "};
  for (const auto& blank : cases) EXPECT_EQ(store_keys::data_dir(&blank), folders::app_data_dir()) << blank;
  const std::string spaced = " /tmp/d ";
  EXPECT_EQ(store_keys::data_dir(&spaced), std::filesystem::path(" /tmp/d ")) << "used untrimmed";
}

// Passphrase mode: the real derivation and real files; no vault involved.
class PassphraseUnlockTest : public ::testing::Test {
 protected:
  Outcome unlock(std::int64_t tenant, const std::string& pw) {
    return store_.call("store_unlock", unlock_args(tenant, dir_, pw));
  }
  std::filesystem::path salt(std::int64_t tenant) const { return store_keys::salt_file(dir_.path(), tenant); }

  TempDir dir_;
  MemoryVault vault_;
  StoreHarness store_{vault_};
};

TEST_F(PassphraseUnlockTest, FirstUnlockCreatesSaltAndFileAndReopensWithSameData) {
  EXPECT_EQ(ok_value(store_.call("store_is_unlocked")), false);
  // Even a passphrase of only spaces selects passphrase mode, so nothing is written to the vault.
  EXPECT_EQ(ok_value(unlock(-5, "  ")), nullptr) << "a blank passphrase still counts";
  EXPECT_EQ(read_bytes(salt(-5)).size(), 16u);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "tenant_-5.db"));
  EXPECT_EQ(vault_.size(), 0u);
  for (const char* table : {"records", "sync_meta", "pending_sales"}) {
    EXPECT_EQ(store_.scalar(std::string("SELECT count(*) FROM sqlite_master WHERE name = '") + table + "'"), "1");
  }
  ok_value(store_.call("store_bulk_upsert", upsert_one(-5, 1, "Asha")));
  ok_value(store_.call("store_lock"));
  EXPECT_EQ(ok_value(unlock(-5, "  ")), nullptr);
  EXPECT_EQ(ok_value(store_.call("store_get", get_one(-5, 1))), Json({{"name", "Asha"}}));
  // The file is encrypted: the plain text is nowhere in it.
  ok_value(store_.call("store_lock"));
  // The store is locked here, so the file on disk must contain neither the record text nor the
  // plain SQLite header that an unencrypted database starts with.
  EXPECT_EQ(read_bytes(dir_.path() / "tenant_-5.db").find("Asha"), std::string::npos);
  EXPECT_EQ(read_bytes(dir_.path() / "tenant_-5.db").find("SQLite format"), std::string::npos);
}

TEST_F(PassphraseUnlockTest, WrongPassphraseOrLostSaltGivesWrongKeyText) {
  ok_value(unlock(1, "right"));
  ok_value(store_.call("store_lock"));
  // A wrong passphrase gets the shared wrong-key text, not an error of its own.
  expect_error(unlock(1, "wrong"), kWrongKeyText);

  const std::string old_salt = read_bytes(salt(1));
  std::filesystem::remove(salt(1));
  // With its salt gone a new salt is made, so the derived key no longer matches the file and the
  // right passphrase fails as a wrong key.
  expect_error(unlock(1, "right"), kWrongKeyText);
  EXPECT_EQ(read_bytes(salt(1)).size(), 16u) << "a new salt is written";
  EXPECT_NE(read_bytes(salt(1)), old_salt);
  // The salt written by the failed attempt is kept, so later attempts fail the same way rather
  // than trying yet another salt.
  expect_error(unlock(1, "right"), kWrongKeyText);  // and the new salt is reused
  EXPECT_EQ(ok_value(store_.call("store_is_unlocked")), false);
}

TEST_F(PassphraseUnlockTest, ShortSaltFailsWithDerivationError) {
  write_bytes(salt(2), "1234567");
  // Seven bytes are refused by the derivation and eight are accepted, so the lower limit is eight
  // bytes, not the sixteen a new salt gets.
  expect_error(unlock(2, "pw"), "Salt is too short");
  write_bytes(salt(2), "12345678");
  EXPECT_EQ(ok_value(unlock(2, "pw")), nullptr) << "the salt is the whole file, whatever its length";
}

TEST_F(PassphraseUnlockTest, FailingTenantLeavesOpenTenantUsable) {
  ok_value(unlock(1, "a"));
  ok_value(store_.call("store_bulk_upsert", upsert_one(1, 10, "kept")));
  ok_value(unlock(2, "b"));
  ok_value(store_.call("store_lock"));
  ok_value(unlock(1, "a"));

  // A file of 8192 'x' bytes is not a database of this kind, and the store reports it with the
  // same wrong-key text.
  write_bytes(dir_.path() / "tenant_3.db", std::string(8192, 'x'));
  // Both unlocks run while the array is built, before the loop checks them, and after each one
  // tenant 1's row must still be readable.
  const std::pair<Outcome, std::string> failures[] = {
      {unlock(2, "not b"), kWrongKeyText}, {unlock(3, "c"), kWrongKeyText},  // not a database of this kind
  };
  for (const auto& [outcome, text] : failures) {
    expect_error(outcome, text);
    EXPECT_EQ(ok_value(store_.call("store_get", get_one(1, 10))), Json({{"name", "kept"}}));
  }

  // Switching succeeds only once B is verified; queries then see B's file.
  ok_value(unlock(2, "b"));
  // Tenant 2 never stored party 10, so null here shows the query reads tenant 2's file even though
  // the call names tenant 1.
  EXPECT_EQ(ok_value(store_.call("store_get", get_one(1, 10))), nullptr);
}

TEST_F(PassphraseUnlockTest, DataDirThatCannotBeCreatedFailsWithOsError) {
  write_bytes(dir_.path() / "plain-file", "x");
  auto r =
      store_.call("store_unlock",
                  {{"tenantId", 1}, {"passphrase", "p"}, {"dataDir", (dir_.path() / "plain-file" / "sub").string()}});
  ASSERT_FALSE(r.ok());
  // A folder cannot be created under a plain file, and the operating system's error text is passed
  // back.
  EXPECT_NE(r.error().find("Not a directory"), std::string::npos) << r.error();
  // Building the string with an explicit length of 4 keeps the NUL byte inside the path; the call
  // must fail without creating the truncated path "a".
  const std::string with_nul = dir_.str() + std::string("/a\0b", 4);
  r = store_.call("store_unlock", {{"tenantId", 1}, {"passphrase", "p"}, {"dataDir", with_nul}});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("NUL"), std::string::npos) << r.error();
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "a"));
}

TEST_F(PassphraseUnlockTest, DataDirIsUsedUntrimmed) {
  const auto spaced = dir_.path() / "dir ";
  EXPECT_EQ(ok_value(store_.call("store_unlock", {{"tenantId", 4}, {"passphrase", "p"}, {"dataDir", spaced.string()}})),
            nullptr);
  EXPECT_TRUE(std::filesystem::exists(spaced / "tenant_4.db"));
}

TEST_F(PassphraseUnlockTest, BlankDataDirUsesAppDataDirAndDataDirReportsIt) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string saved_value = saved ? saved : "";
  // Pointing XDG_DATA_HOME at the temporary folder moves the app data folder there; the saved
  // value is restored at the end.
  setenv("XDG_DATA_HOME", (dir_.path() / "xdg").c_str(), 1);
  const auto app_dir = dir_.path() / "xdg" / "tech.vantrel.merova.desktop";
  EXPECT_EQ(ok_value(store_.call("store_data_dir")), app_dir.string());
  EXPECT_FALSE(std::filesystem::exists(app_dir)) << "asking does not create it";
  EXPECT_EQ(ok_value(store_.call("store_unlock", {{"tenantId", 8}, {"passphrase", "p"}, {"dataDir", " \t "}})),
            nullptr);
  EXPECT_TRUE(std::filesystem::exists(app_dir / "tenant_8.db"));
  EXPECT_EQ(ok_value(store_.call("store_data_dir")), app_dir.string()) << "never the dataDir of an unlock";
  // A path byte that is not valid UTF-8 is reported with U+FFFD in its place.
  setenv("XDG_DATA_HOME", "/tmp/bad\xff", 1);
  EXPECT_EQ(ok_value(store_.call("store_data_dir")), "/tmp/bad\uFFFD/tech.vantrel.merova.desktop");
  if (saved)
    setenv("XDG_DATA_HOME", saved_value.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

TEST_F(PassphraseUnlockTest, LockIsIdempotentAndDataCommandsFailWhileLocked) {
  // Locking with no tenant open succeeds, and locking again changes nothing.
  EXPECT_EQ(ok_value(store_.call("store_lock")), nullptr);
  EXPECT_EQ(ok_value(store_.call("store_lock")), nullptr);
  EXPECT_EQ(ok_value(store_.call("store_is_unlocked")), false);
  const Json tr = {{"tenantId", 1}, {"resource", "r"}};
  // Every record, cursor and outbox command must fail with the same text while no tenant is open.
  const std::pair<const char*, Json> calls[] = {
      {"store_bulk_upsert", {{"tenantId", 1}, {"resource", "r"}, {"rows", Json::array()}}},
      {"store_get", {{"tenantId", 1}, {"resource", "r"}, {"id", 1}}},
      {"store_apply_deletions", {{"tenantId", 1}, {"resource", "r"}, {"deletions", Json::array()}}},
      {"store_query", {{"tenantId", 1}, {"resource", "r"}, {"spec", Json::object()}}},
      {"store_meta_get", tr},
      {"store_meta_set", tr},
      {"sale_enqueue", {{"tenantId", 1}, {"localId", "l"}, {"idempotencyKey", "k"}, {"payload", 1}}},
      {"sale_pending", {{"tenantId", 1}}},
      {"sale_list", {{"tenantId", 1}, {"statuses", Json::array()}}},
      {"sale_mark_synced", {{"tenantId", 1}, {"localId", "l"}}},
      {"sale_mark_failed", {{"tenantId", 1}, {"localId", "l"}, {"error", "e"}}},
      {"sale_update", {{"tenantId", 1}, {"localId", "l"}, {"payload", 1}}},
      {"sale_delete", {{"tenantId", 1}, {"localId", "l"}}},
      {"sale_counts", {{"tenantId", 1}}},
  };
  for (const auto& [name, args] : calls) {
    SCOPED_TRACE(name);
    expect_error(store_.call(name, args), "Local store is locked.");
  }
}

TEST_F(PassphraseUnlockTest, FailureInsideTheLockPoisonsTheStore) {
  ok_value(unlock(1, "p"));
  // An exception thrown inside with_open_store comes back as a failed result. After that, data
  // commands and even a new unlock report the poisoned lock, while store_lock and
  // store_is_unlocked still answer.
  auto r = store_.state().with_open_store([](sql::Db&) -> Status { throw std::runtime_error("boom"); });
  EXPECT_FALSE(r.ok());
  const char* poisoned = "poisoned lock: another task failed inside";
  expect_error(store_.call("store_get", get_one(1, 1)), poisoned);
  expect_error(store_.call("sale_counts", {{"tenantId", 1}}), poisoned);
  EXPECT_EQ(ok_value(store_.call("store_is_unlocked")), false);
  EXPECT_EQ(ok_value(store_.call("store_lock")), nullptr);
  expect_error(unlock(1, "p"), poisoned);
}

// Vault mode with the in-memory double: failures the real keyring cannot be
// made to produce on demand.
TEST_F(PassphraseUnlockTest, VaultFailuresLeaveTheStoreAsItWas) {
  ok_value(unlock(1, "p"));
  ok_value(store_.call("store_bulk_upsert", upsert_one(1, 1, "still here")));

  vault_.fail_writes = "The vault refused the write";
  // A vault-mode unlock of a new tenant writes its key first; when that write fails, no database
  // file is created.
  expect_error(store_.call("store_unlock", unlock_args(2, dir_)), "The vault refused the write");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "tenant_2.db"));
  vault_.fail_writes.reset();

  vault_.fail_reads = "The vault is unreachable";
  // An empty passphrase is vault mode.
  expect_error(store_.call("store_unlock", unlock_args(2, dir_, "")), "The vault is unreachable");
  vault_.fail_reads.reset();

  EXPECT_EQ(ok_value(store_.call("store_get", get_one(1, 1))), Json({{"name", "still here"}}));
}

TEST_F(PassphraseUnlockTest, StoredKeyThatIsNotHexNeverReachesTheKeyStatement) {
  // A stored key holding quotes and SQL is refused before it reaches the key statement, so no
  // database x is attached and the wrong-key text is returned.
  ASSERT_TRUE(vault_.write(store_keys::kKeyService, "db-key-tenant-9", "00'\"; ATTACH DATABASE 'x' AS y; --").ok());
  expect_error(store_.call("store_unlock", unlock_args(9, dir_)), kWrongKeyText);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "x"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "tenant_9.db"));
}

// Vault mode against the real Secret Service of the test session.
class VaultUnlockTest : public ::testing::Test {
 protected:
  void SetUp() override { MEROVA_REQUIRE_PRIVATE_KEYRING(); }
  std::optional<std::string> stored_key(std::int64_t tenant) {
    auto r = vault_->read("com.merova.desktop", "db-key-tenant-" + std::to_string(tenant));
    EXPECT_TRUE(r.ok()) << r.error();
    // A failed read and a missing entry both give nullopt; the failure is also reported by the
    // EXPECT above.
    if (!r || !*r) return std::nullopt;
    return std::string((*r)->view());
  }
  TempDir dir_;
  std::unique_ptr<Vault> vault_ = make_system_vault();
  StoreHarness store_{*vault_};
  // Tenant ids unique to this run, so repeated runs in one keyring do not meet.
  std::int64_t tenant_ = 100000 + ::getpid();
};

TEST_F(VaultUnlockTest, FirstUnlockStoresRandomKeyAndLaterUnlocksReuseIt) {
  ASSERT_FALSE(stored_key(tenant_).has_value());
  EXPECT_EQ(ok_value(store_.call("store_unlock", unlock_args(tenant_, dir_))), nullptr);
  const auto key = stored_key(tenant_);
  ASSERT_TRUE(key.has_value());
  EXPECT_TRUE(store_keys::is_key_text(*key));
  EXPECT_EQ(key->find_first_not_of("0123456789abcdef"), std::string::npos);
  // Vault mode writes no salt file.
  EXPECT_FALSE(std::filesystem::exists(store_keys::salt_file(dir_.path(), tenant_)));

  ok_value(store_.call("store_bulk_upsert", upsert_one(tenant_, 1, "vaulted")));
  ok_value(store_.call("store_lock"));
  EXPECT_EQ(ok_value(store_.call("store_unlock", unlock_args(tenant_, dir_, ""))), nullptr)
      << "empty passphrase is vault mode";
  EXPECT_EQ(ok_value(store_.call("store_get", get_one(tenant_, 1))), Json({{"name", "vaulted"}}));
  // The key read after a later unlock is unchanged, so the vault entry is reused, not replaced.
  EXPECT_EQ(stored_key(tenant_), key);
  (void)vault_->remove("com.merova.desktop", "db-key-tenant-" + std::to_string(tenant_));
}

TEST_F(VaultUnlockTest, RemovedKeyEntryGivesWrongKeyAndTheNewKeyStays) {
  ok_value(store_.call("store_unlock", unlock_args(tenant_, dir_)));
  ok_value(store_.call("store_lock"));
  const auto first = stored_key(tenant_);
  ASSERT_TRUE(vault_->remove("com.merova.desktop", "db-key-tenant-" + std::to_string(tenant_)).ok());

  // With its entry removed a new key is stored, which cannot open the existing file, so the unlock
  // fails as a wrong key and leaves the new key in place.
  expect_error(store_.call("store_unlock", unlock_args(tenant_, dir_)), kWrongKeyText);
  const auto second = stored_key(tenant_);
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(second, first);
  expect_error(store_.call("store_unlock", unlock_args(tenant_, dir_)), kWrongKeyText);
  EXPECT_EQ(stored_key(tenant_), second);
  EXPECT_EQ(ok_value(store_.call("store_is_unlocked")), false);
  (void)vault_->remove("com.merova.desktop", "db-key-tenant-" + std::to_string(tenant_));
}

}  // namespace
}  // namespace merova::testing
