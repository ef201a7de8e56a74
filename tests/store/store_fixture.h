// Shared set-up for the store tests: a temporary directory, a dispatcher
// with the store commands bound, and assertions on command outcomes.
#pragma once

#include "doubles/memory_vault.h"
#include "lib/dispatcher.h"
#include "lib/paths.h"
#include "platform/files.h"
#include "platform/vault.h"
#include "store/store_commands.h"
#include "store/store_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace merova::testing {

class TempDir {
 public:
  TempDir() {
    auto made = make_private_dir(std::filesystem::temp_directory_path(), "merova-store-");
    if (!made) throw std::runtime_error("no temporary folder: " + made.error());
    path_ = *made;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return utf8_of(path_); }

 private:
  std::filesystem::path path_;
};

// True when the tests run inside the test script's private session, where
// gnome-keyring is expected; vault tests skip elsewhere so they never touch
// a developer's own keyring.
inline bool private_keyring_expected() { return std::getenv("MEROVA_TEST_ROOT") != nullptr; }

#define MEROVA_REQUIRE_PRIVATE_KEYRING()              \
  if (!::merova::testing::private_keyring_expected()) \
  GTEST_SKIP() << "needs the private keyring: run under scripts/test-session.sh (or services.sh)"

// A dispatcher with the store commands over `vault`.
class StoreHarness {
 public:
  explicit StoreHarness(Vault& vault, StoreSettings settings = {}) : state_(settings) {
    EXPECT_TRUE(register_store_commands(dispatcher_, state_, vault));
  }

  Outcome call(const std::string& name, const Json& args = Json::object()) {
    std::optional<Outcome> result;
    const bool claimed = dispatcher_.dispatch(name, args, [&](Outcome o) { result.emplace(std::move(o)); });
    if (!claimed || !result) return fail("not claimed: " + name);
    return std::move(*result);
  }

  // Runs `sql` on the open connection and returns the first column of the
  // first row as text (null when there is no row or it is NULL).
  Json scalar(const std::string& sql) {
    auto r = state_.with_open_store([&](sql::Db& db) -> Outcome {
      auto stmt = db.prepare(sql);
      if (!stmt) return fail(stmt.error());
      auto row = stmt->step();
      if (!row) return fail(row.error());
      if (!*row || stmt->is_null(0)) return Json(nullptr);
      return Json(*stmt->text(0));
    });
    EXPECT_TRUE(r.ok()) << r.error();
    return r ? r->value() : Json();
  }

  StoreState& state() { return state_; }

 private:
  WorkerPool pool_{1};
  Dispatcher dispatcher_{pool_};
  StoreState state_;
};

inline Json ok_value(const Outcome& o) {
  EXPECT_TRUE(o.ok()) << o.error();
  return o.ok() ? o->decoded() : Json("<error>");
}

// Member names of an object in the order they would be written out.
inline std::vector<std::string> member_names(const Json& obj) {
  std::vector<std::string> names;
  for (auto it = obj.begin(); it != obj.end(); ++it) names.push_back(it.key());
  return names;
}

inline void expect_error(const Outcome& o, const std::string& text) {
  ASSERT_FALSE(o.ok()) << "unexpected success: " << o->decoded().dump();
  EXPECT_EQ(o.error(), text);
}

// A store unlocked in passphrase mode on a fresh temporary directory: the
// base of the data-command tests (no vault involved).
class OpenStoreTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kTenant = 7;
  void SetUp() override {
    auto r = store_.call("store_unlock", {{"tenantId", kTenant}, {"passphrase", "pw"}, {"dataDir", dir_.str()}});
    ASSERT_TRUE(r.ok()) << r.error();
  }
  Json ok(const std::string& name, Json args) { return ok_value(store_.call(name, std::move(args))); }

  TempDir dir_;
  MemoryVault vault_;
  StoreHarness store_{vault_};
};

}  // namespace merova::testing
