// Runs without a session bus (see CMakeLists.txt), so the real libsecret
// cannot reach any Secret Service.
#include "store_fixture.h"

namespace merova::testing {
namespace {

// Tenant 1 is unlocked by passphrase first. The vault-mode unlock of tenant 2 then fails, creates
// no tenant_2.db, and leaves tenant 1's pending sale in place.
TEST(VaultUnavailable, VaultModeUnlockFailsWithTheVaultTextAndStoreStaysAsItWas) {
  ASSERT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "this test must run without a session bus";
  TempDir dir;
  auto vault = make_system_vault();
  StoreHarness store(*vault);
  ASSERT_TRUE(store.call("store_unlock", {{"tenantId", 1}, {"passphrase", "p"}, {"dataDir", dir.str()}}).ok());
  ASSERT_TRUE(
      store.call("sale_enqueue", {{"tenantId", 1}, {"localId", "a"}, {"idempotencyKey", "k"}, {"payload", 1}}).ok());

  // No passphrase is given here, which is the vault-mode unlock that needs the unreachable Secret
  // Service.
  auto r = store.call("store_unlock", {{"tenantId", 2}, {"dataDir", dir.str()}});
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(r.error().empty());
  EXPECT_EQ(r.error().find('\n'), std::string::npos) << "one line";
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tenant_2.db"));
  EXPECT_EQ(ok_value(store.call("sale_counts", {{"tenantId", 1}})), Json({{"pending", 1}, {"failed", 0}}));

  for (const auto& [name, args] : {std::pair<const char*, Json>{"token_get", {{"kind", "k"}}},
                                   {"token_set", {{"kind", "k"}, {"value", "v"}}},
                                   {"token_clear", {{"kind", "k"}}}}) {
    auto t = store.call(name, args);
    ASSERT_FALSE(t.ok()) << name;
    // Each token command fails with exactly the same one-line text as the failed unlock.
    EXPECT_EQ(t.error(), r.error()) << name;
  }
}

}  // namespace
}  // namespace merova::testing
