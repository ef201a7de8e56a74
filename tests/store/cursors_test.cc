/*
 * Tests the per-resource sync cursor read by store_meta_get and written by store_meta_set, run
 * against OpenStoreTest's open store for kTenant. The fixture's get and set add tenantId and
 * resource, so each test states only cursor fields, and meta builds the expected record in the
 * order the store returns its fields.
 */
#include "store_fixture.h"

namespace merova::testing {
namespace {

class CursorsTest : public OpenStoreTest {
 protected:
  Json get(const std::string& resource = "sales/invoices") {
    return ok("store_meta_get", {{"tenantId", kTenant}, {"resource", resource}});
  }
  // values is taken by copy so tenantId and resource can be added to it; a successful set returns
  // null.
  void set(Json values, const std::string& resource = "sales/invoices") {
    values["tenantId"] = kTenant;
    values["resource"] = resource;
    EXPECT_EQ(ok("store_meta_set", values), nullptr);
  }
};

Json meta(Json updated, Json id, Json floor, Json synced) {
  return {{"lastUpdatedAt", updated}, {"lastId", id}, {"seededFyFloor", floor}, {"lastSyncedAt", synced}};
}

TEST_F(CursorsTest, UnknownResourceIsNullNotAnObjectOfNulls) { EXPECT_EQ(get(), nullptr); }

TEST_F(CursorsTest, SetMergesWithCoalesceAndNeverClears) {
  set({{"lastSyncedAt", "S1"}});
  EXPECT_EQ(get(), meta(nullptr, nullptr, nullptr, "S1"));

  set({{"lastUpdatedAt", "A"}, {"lastId", 5}, {"seededFyFloor", "2024-04-01"}});
  set({{"lastSyncedAt", "S2"}});
  EXPECT_EQ(get(), meta("A", 5, "2024-04-01", "S2"));

  set({{"lastUpdatedAt", nullptr}, {"lastId", nullptr}, {"seededFyFloor", nullptr}, {"lastSyncedAt", nullptr}});
  // Sending every field as null leaves each stored value in place, so store_meta_set cannot clear
  // a cursor field.
  EXPECT_EQ(get(), meta("A", 5, "2024-04-01", "S2")) << "null keeps the stored value";

  set({{"lastUpdatedAt", "B"}, {"lastId", -1}});
  EXPECT_EQ(get(), meta("B", -1, "2024-04-01", "S2"));
  EXPECT_EQ(get("__deletions__"), nullptr) << "resources are independent";
}

TEST_F(CursorsTest, MembersComeInDeclaredOrder) {
  set({{"lastUpdatedAt", "A"}, {"lastId", 1}});
  EXPECT_EQ(member_names(get()),
            (std::vector<std::string>{"lastUpdatedAt", "lastId", "seededFyFloor", "lastSyncedAt"}));
}

TEST_F(CursorsTest, ForeignValueInLastIdIsATypeError) {
  set({{"lastUpdatedAt", "A"}});
  // Writing text into last_id straight through SQL makes the read fail with the column type error.
  store_.scalar("UPDATE sync_meta SET last_id = 'x'");
  auto r = store_.call("store_meta_get", {{"tenantId", kTenant}, {"resource", "sales/invoices"}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Invalid column type Text at index: 1, name: last_id");
}

}  // namespace
}  // namespace merova::testing
