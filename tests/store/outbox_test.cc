/*
 * Tests the outbox of locally recorded sales: enqueueing by local id, listing by status in
 * insertion order, editing or deleting a sale before it is synced, marking it synced or failed,
 * and counting by status. OutboxTest's helpers add tenantId to every call. The call helper expects
 * success, while raw returns the whole outcome so that failures can be checked. Entries move
 * between the pending, failed and synced statuses, and each test checks which commands still
 * accept a sale in each status.
 */
#include "store_fixture.h"

#include <regex>

namespace merova::testing {
namespace {

// The one text that sale_update and sale_delete give for an unknown local id, a synced sale or
// another tenant's sale.
constexpr const char* kNotEditable = "Sale not found or already invoiced.";

class OutboxTest : public OpenStoreTest {
 protected:
  Json call(const std::string& name, Json args) {
    args["tenantId"] = kTenant;
    return ok(name, std::move(args));
  }
  Outcome raw(const std::string& name, Json args) {
    args["tenantId"] = kTenant;
    return store_.call(name, std::move(args));
  }
  // The idempotency key is made from the local id, so tests can check it survives updates.
  void enqueue(const std::string& id, Json payload) {
    EXPECT_EQ(call("sale_enqueue", {{"localId", id}, {"idempotencyKey", "key-" + id}, {"payload", std::move(payload)}}),
              nullptr);
  }
  Json list_ids(Json statuses) {
    Json args = Json::object();
    // A null statuses leaves the member out, so no status filter is applied; an empty array is
    // sent as it is and matches nothing.
    if (!statuses.is_null()) args["statuses"] = std::move(statuses);
    Json out = Json::array();
    for (const auto& e : call("sale_list", args)) out.push_back(e["localId"]);
    return out;
  }
  Json counts() { return call("sale_counts", Json::object()); }
};

TEST_F(OutboxTest, EnqueueIsIdempotentPerLocalIdAndEntriesHaveTheirShape) {
  enqueue("s1", {{"total", 10}});
  // Enqueueing the same local id again is accepted but changes nothing, so the first payload
  // stays.
  enqueue("s1", {{"total", 99}});
  const Json pending = call("sale_pending", Json::object());
  ASSERT_EQ(pending.size(), 1u);
  const Json& e = pending[0];
  EXPECT_EQ(member_names(e), (std::vector<std::string>{"localId", "idempotencyKey", "payload", "status", "error",
                                                       "serverInvoiceId", "createdAt"}));
  EXPECT_EQ(e["localId"], "s1");
  EXPECT_EQ(e["idempotencyKey"], "key-s1");
  EXPECT_EQ(e["payload"], Json({{"total", 10}})) << "the first payload stays";
  EXPECT_EQ(e["status"], "pending");
  EXPECT_EQ(e["error"], nullptr);
  EXPECT_EQ(e["serverInvoiceId"], nullptr);
  // createdAt is text of the form YYYY-MM-DD HH:MM:SS.
  EXPECT_TRUE(std::regex_match(e["createdAt"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));

  // local ids are unique across tenants: another tenant's enqueue is a no-op.
  EXPECT_EQ(ok("sale_enqueue", {{"tenantId", kTenant + 1}, {"localId", "s1"}, {"idempotencyKey", "k"}, {"payload", 1}}),
            nullptr);
  EXPECT_EQ(ok("sale_list", {{"tenantId", kTenant + 1}}), Json::array());
}

TEST_F(OutboxTest, StatusTransitions) {
  enqueue("a", 1);
  EXPECT_EQ(counts(), Json({{"pending", 1}, {"failed", 0}}));
  EXPECT_EQ(member_names(counts()), (std::vector<std::string>{"pending", "failed"}));

  call("sale_mark_failed", {{"localId", "a"}, {"error", "HTTP 422"}});
  EXPECT_EQ(counts(), Json({{"pending", 0}, {"failed", 1}}));
  EXPECT_EQ(call("sale_pending", Json::object()), Json::array()) << "pending never lists failed sales";
  EXPECT_EQ(call("sale_list", Json::object())[0]["error"], "HTTP 422");

  // Updating a failed sale puts it back to pending and clears its error, while its idempotency key
  // stays the same.
  EXPECT_EQ(call("sale_update", {{"localId", "a"}, {"payload", 2}}), nullptr);
  Json e = call("sale_pending", Json::object())[0];
  EXPECT_EQ(e["payload"], 2);
  EXPECT_EQ(e["error"], nullptr);
  EXPECT_EQ(e["idempotencyKey"], "key-a");

  call("sale_mark_synced", {{"localId", "a"}, {"serverInvoiceId", "INV-7"}});
  EXPECT_EQ(counts(), Json({{"pending", 0}, {"failed", 0}}));
  e = call("sale_list", {{"statuses", {"synced"}}})[0];
  EXPECT_EQ(e["serverInvoiceId"], "INV-7");
  EXPECT_EQ(e["error"], nullptr);

  // Once synced, a sale can be neither updated nor deleted, and it gets the same text as an
  // unknown id.
  expect_error(raw("sale_update", {{"localId", "a"}, {"payload", 3}}), kNotEditable);
  expect_error(raw("sale_delete", {{"localId", "a"}}), kNotEditable);
  expect_error(raw("sale_delete", {{"localId", "nope"}}), kNotEditable);
  expect_error(raw("sale_update", {{"localId", "nope"}, {"payload", 3}}), kNotEditable);

  call("sale_mark_synced", {{"localId", "a"}});
  EXPECT_EQ(call("sale_list", Json::object())[0]["serverInvoiceId"], nullptr) << "replaced, null allowed";
  call("sale_mark_failed", {{"localId", "a"}, {"error", "late"}});
  EXPECT_EQ(counts()["failed"], 1) << "the host does not prevent synced -> failed";

  EXPECT_EQ(call("sale_delete", {{"localId", "a"}}), nullptr);
  EXPECT_EQ(call("sale_list", Json::object()), Json::array());

  // Marking an unknown local id succeeds and creates no entry.
  EXPECT_EQ(call("sale_mark_synced", {{"localId", "ghost"}}), nullptr);
  EXPECT_EQ(call("sale_mark_failed", {{"localId", "ghost"}, {"error", "x"}}), nullptr);
  EXPECT_EQ(call("sale_list", Json::object()), Json::array());
}

TEST_F(OutboxTest, OtherTenantsSalesAreNotEditable) {
  enqueue("a", 1);
  expect_error(store_.call("sale_update", {{"tenantId", kTenant + 1}, {"localId", "a"}, {"payload", 2}}), kNotEditable);
  expect_error(store_.call("sale_delete", {{"tenantId", kTenant + 1}, {"localId", "a"}}), kNotEditable);
}

TEST_F(OutboxTest, ListingFiltersStatusesAndKeepsSeqOrder) {
  for (const char* id : {"s1", "s2", "s3", "s4"}) enqueue(id, id);
  call("sale_mark_failed", {{"localId", "s2"}, {"error", "e"}});
  call("sale_mark_synced", {{"localId", "s3"}, {"serverInvoiceId", "I3"}});
  call("sale_update", {{"localId", "s2"}, {"payload", "edited"}});  // keeps its place
  call("sale_delete", {{"localId", "s4"}});
  enqueue("s5", 5);

  EXPECT_EQ(list_ids(nullptr), Json({"s1", "s2", "s3", "s5"}));
  EXPECT_EQ(list_ids({"synced", "pending"}), Json({"s1", "s2", "s3", "s5"})) << "order is seq, not the list's";
  // Status names match exactly, so other capitalisations and unknown names match nothing, and a
  // repeated name counts once.
  EXPECT_EQ(list_ids({"pending", "PENDING", "done"}), Json({"s1", "s2", "s5"}));
  EXPECT_EQ(list_ids({"synced", "synced"}), Json({"s3"}));
  EXPECT_EQ(list_ids({"done"}), Json::array());
  EXPECT_EQ(list_ids(Json::array()), Json::array());
}

TEST_F(OutboxTest, InvalidStoredPayloadIsListedAsNull) {
  enqueue("s1", {{"ok", true}});
  // Writing invalid JSON into the stored payload makes that entry list with a null payload instead
  // of failing.
  store_.scalar("UPDATE pending_sales SET payload = '{broken'");
  EXPECT_EQ(call("sale_pending", Json::object())[0]["payload"], nullptr);
}

TEST_F(OutboxTest, NumberForInvoiceIdIsRefusedByTheBridge) {
  enqueue("a", 1);
  // A number for serverInvoiceId is refused before the store changes, so the sale stays pending.
  auto r = raw("sale_mark_synced", {{"localId", "a"}, {"serverInvoiceId", 12}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(counts()["pending"], 1);
}

}  // namespace
}  // namespace merova::testing
