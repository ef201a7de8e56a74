/*
 * Checks the vault length limits as a pure function, then runs token_set, token_get and
 * token_clear against the system vault of the test session. TokensTest skips unless the private
 * keyring is expected. Its token kind ends with the process id, so different processes use
 * different entries, and that kind is cleared after each test.
 */
#include "store/keys.h"
#include "store_fixture.h"

#include <unistd.h>

namespace merova::testing {
namespace {

std::string repeat(const std::string& unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// A secret may hold 1280 UTF-16 code units. A character outside the Basic Multilingual Plane takes
// two units, so 640 emoji fit and 641 do not, while 1280 one-unit characters fit regardless of
// their UTF-8 byte length. An account may hold 513 characters. Bytes that are not UTF-8 are
// refused.
TEST(VaultLimits, SecretInUtf16UnitsAndAccountInCharacters) {
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"a", repeat("x", 1280), true},          {"a", repeat("x", 1281), false},
      {"a", repeat("\u20b9", 1280), true},     // one unit each
      {"a", repeat("\U0001F600", 640), true},  // two units each
      {"a", repeat("\U0001F600", 641), false}, {repeat("k", 513), "v", true},
      {repeat("k", 514), "v", false},          {"a", std::string("\xff\xfe", 2), false},  // not UTF-8
  };
  for (const auto& [account, secret, accepted] : cases) {
    EXPECT_EQ(check_vault_write(account, secret).ok(), accepted) << account.size() << "/" << secret.size();
  }
}

// The token commands against the real Secret Service of the test session.
class TokensTest : public ::testing::Test {
 protected:
  void SetUp() override { MEROVA_REQUIRE_PRIVATE_KEYRING(); }
  // token_clear is sent only when SetUp did not skip, so a skipped test never writes to the system
  // vault.
  void TearDown() override {
    if (private_keyring_expected()) (void)store_.call("token_clear", {{"kind", kind_}});
  }
  Json ok(const std::string& name, Json args) { return ok_value(store_.call(name, std::move(args))); }

  std::unique_ptr<Vault> vault_ = make_system_vault();
  StoreHarness store_{*vault_};
  std::string kind_ = "test-token-" + std::to_string(::getpid());
};

TEST_F(TokensTest, UnsetKindIsNullForGetAndClear) {
  EXPECT_EQ(ok("token_get", {{"kind", kind_}}), nullptr);
  EXPECT_EQ(ok("token_clear", {{"kind", kind_}}), nullptr);
}

TEST_F(TokensTest, SetGetReplaceAndClear) {
  // The value mixes multi-byte text, a quote, a newline and an embedded NUL. Its length is given
  // explicitly, so the NUL and the text after it are part of the value.
  const std::string value = "Bearer ₹ नमस्ते 😀 \"quoted\" \n line" + std::string("\0after NUL", 10);
  EXPECT_EQ(ok("token_set", {{"kind", kind_}, {"value", value}}), nullptr);
  EXPECT_EQ(ok("token_get", {{"kind", kind_}}), value);
  EXPECT_EQ(ok("token_set", {{"kind", kind_}, {"value", "second"}}), nullptr);
  EXPECT_EQ(ok("token_get", {{"kind", kind_}}), "second");
  EXPECT_EQ(ok("token_clear", {{"kind", kind_}}), nullptr);
  EXPECT_EQ(ok("token_get", {{"kind", kind_}}), nullptr);
  EXPECT_EQ(ok("token_set", {{"kind", kind_}, {"value", ""}}), nullptr);
  EXPECT_EQ(ok("token_get", {{"kind", kind_}}), "") << "an empty secret is still an entry";
}

TEST_F(TokensTest, OverLimitValuesAreRefusedAndTheEarlierValueStays) {
  ok("token_set", {{"kind", kind_}, {"value", "earlier"}});
  const std::pair<std::string, std::string> refused[] = {
      {kind_, repeat("\U0001F600", 641)},
      {repeat("k", 514), "v"},
  };
  for (const auto& [kind, value] : refused) {
    auto r = store_.call("token_set", {{"kind", kind}, {"value", value}});
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("too long"), std::string::npos) << r.error();
  }
  // The kind carries a NUL followed by more text, and the whole call is refused rather than the
  // kind being cut at the NUL.
  auto nul = store_.call("token_set", {{"kind", kind_ + std::string("\0x", 2)}, {"value", "v"}});
  ASSERT_FALSE(nul.ok()) << "a NUL would address another entry";
  // None of the refused calls touched the earlier value.
  EXPECT_EQ(ok("token_get", {{"kind", kind_}}), "earlier");
  EXPECT_EQ(ok("token_set", {{"kind", kind_}, {"value", repeat("\U0001F600", 640)}}), nullptr);
  EXPECT_EQ(ok("token_get", {{"kind", kind_}}), repeat("\U0001F600", 640));
}

TEST_F(TokensTest, TokensAndDatabaseKeysHaveSeparateAddresses) {
  // A database key's account is "db-key-tenant-" followed by the tenant id, so −42 yields a double
  // dash. A token set under kind_ cannot be found under the key service with the same account
  // name.
  const std::string account = store_keys::vault_account(-42);
  EXPECT_EQ(account, "db-key-tenant--42");
  ok("token_set", {{"kind", kind_}, {"value", "token"}});
  auto as_key = vault_->read(store_keys::kKeyService, kind_);
  ASSERT_TRUE(as_key.ok()) << as_key.error();
  EXPECT_FALSE(as_key->has_value());
}

}  // namespace
}  // namespace merova::testing
