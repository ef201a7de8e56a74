/*
 * Exercises store_bulk_upsert, store_get and store_apply_deletions on a freshly unlocked store,
 * and inspects the stored columns directly with SQL through the harness. The tests cover whole-row
 * replacement, soft and hard deletion, rollback of a failing batch, handling of damaged stored
 * JSON, and keying by tenant and resource. Every RecordsTest helper addresses the sales/invoices
 * resource of kTenant.
 */
#include "store_fixture.h"

namespace merova::testing {
namespace {

class RecordsTest : public OpenStoreTest {
 protected:
  Json upsert(Json rows) {
    return ok("store_bulk_upsert", {{"tenantId", kTenant}, {"resource", "sales/invoices"}, {"rows", std::move(rows)}});
  }
  Outcome get(std::int64_t id) {
    return store_.call("store_get", {{"tenantId", kTenant}, {"resource", "sales/invoices"}, {"id", id}});
  }
  Json deletions(Json list) {
    return ok("store_apply_deletions",
              {{"tenantId", kTenant}, {"resource", "sales/invoices"}, {"deletions", std::move(list)}});
  }
  // Reads one column of a row straight from the table, bypassing the commands. The id is written
  // into the SQL text, and the answer is text or null.
  Json column(const std::string& col, std::int64_t id) {
    return store_.scalar("SELECT " + col + " FROM records WHERE id = " + std::to_string(id));
  }
  std::string row_count() { return store_.scalar("SELECT count(*) FROM records").get<std::string>(); }
};

// Every row shares one updatedAt. extra adds optional top-level members such as docDate or
// deletedAt.
Json row(std::int64_t id, Json record, Json extra = Json::object()) {
  Json r = {{"id", id}, {"updatedAt", "2024-04-01T10:00:00Z"}, {"record", std::move(record)}};
  r.update(extra);
  return r;
}

TEST_F(RecordsTest, UpsertStoresEveryColumnAndReplacesWholeRow) {
  EXPECT_EQ(
      upsert({row(
          1, {{"no", "INV-1"}, {"lines", {1, 2}}},
          {{"docDate", "2024-04-01"}, {"partyId", 42}, {"warehouseId", 3}, {"status", "paid"}, {"amount", 99.5}})}),
      1);
  // Joining the five optional columns with || produces one text, so a single comparison checks
  // each stored value. amount 99.5 comes back in its text form.
  EXPECT_EQ(column("doc_date || '|' || party_id || '|' || warehouse_id || '|' || status || '|' || amount", 1),
            "2024-04-01|42|3|paid|99.5");
  const std::string stored = column("record", 1).get<std::string>();
  EXPECT_EQ(Json::parse(stored), Json({{"no", "INV-1"}, {"lines", {1, 2}}}));
  EXPECT_EQ(stored.find_first_of(" \n"), std::string::npos) << "compact JSON text";

  // The second call replaces the whole row: absent optionals become NULL.
  EXPECT_EQ(upsert({row(1, {{"no", "INV-1b"}}, {{"partyId", nullptr}})}), 1);
  EXPECT_EQ(ok_value(get(1)), Json({{"no", "INV-1b"}}));
  // coalesce returns its first non-null argument, so a null result means every optional column and
  // deleted_at is NULL.
  EXPECT_EQ(column("coalesce(doc_date, party_id, warehouse_id, status, amount, deleted_at)", 1), nullptr);

  // A repeated id within one call leaves the later row.
  EXPECT_EQ(upsert({row(2, "first"), row(2, "second")}), 2);
  EXPECT_EQ(ok_value(get(2)), "second");
  EXPECT_EQ(upsert(Json::array()), 0);
  // Ids 1 and 2 are the only rows; the empty upsert answered 0 and added none.
  EXPECT_EQ(row_count(), "2");
}

// A record stored as JSON null is kept as the text "null" in the table. It still reads back as
// null, the same answer a missing id gets.
TEST_F(RecordsTest, GetAnswersNullForMissingRowAndForNullRecord) {
  EXPECT_EQ(ok_value(get(404)), nullptr);
  upsert({row(5, nullptr)});
  EXPECT_EQ(column("record", 5), "null");
  EXPECT_EQ(ok_value(get(5)), nullptr);
}

TEST_F(RecordsTest, DeletedRowsStayReadableAndCanComeBack) {
  upsert({row(1, "a", {{"deletedAt", "2024-05-01"}}), row(2, "b"), row(3, "c")});
  EXPECT_EQ(ok_value(get(1)), "a") << "stored as deleted at once, still readable";
  const Json live =
      ok("store_query", {{"tenantId", kTenant}, {"resource", "sales/invoices"}, {"spec", Json::object()}});
  EXPECT_EQ(live["total"], 2);

  // The list holds id 2 soft with no date, id 3 soft with a date, and id 77 hard although no such
  // row exists. A soft deletion without deletedAt stores the text "deleted".
  EXPECT_EQ(
      deletions({{{"id", 2}}, {{"id", 3}, {"deletedAt", "2024-06-01"}, {"hard", false}}, {{"id", 77}, {"hard", true}}}),
      3)
      << "counts deletions given, not rows changed";
  EXPECT_EQ(column("deleted_at", 2), "deleted");
  EXPECT_EQ(column("deleted_at", 3), "2024-06-01");
  EXPECT_EQ(ok_value(get(2)), "b");

  // A hard deletion removes the row, so get answers null afterwards.
  deletions({{{"id", 3}, {"hard", true}}});
  EXPECT_EQ(ok_value(get(3)), nullptr);
  EXPECT_EQ(deletions(Json::array()), 0);

  upsert({row(2, "b again")});
  EXPECT_EQ(column("deleted_at", 2), nullptr) << "an upsert without deletedAt makes the row live";
}

// A trigger added by the test stands in for any engine failure in the middle
// of a batch.
TEST_F(RecordsTest, FailingRowRollsBackTheWholeBatch) {
  // The trigger aborts only the insert of id 3. Rows 1 and 2 come earlier in the batch, and the
  // count of 1 afterwards shows they were rolled back too, leaving only row 9.
  store_.scalar(
      "CREATE TRIGGER refuse_three BEFORE INSERT ON records WHEN NEW.id = 3 "
      "BEGIN SELECT RAISE(ABORT, 'row three refused'); END");
  upsert({row(9, "before")});
  Json rows = Json::array();
  for (int id = 1; id <= 5; ++id) rows.push_back(row(id, id));
  expect_error(
      store_.call("store_bulk_upsert", {{"tenantId", kTenant}, {"resource", "sales/invoices"}, {"rows", rows}}),
      "row three refused");
  EXPECT_EQ(row_count(), "1");
  EXPECT_EQ(upsert({row(6, "after")}), 1) << "no transaction is left open";

  // Within one call, id 9 is hard-deleted before the trigger refuses id 6. The count of 2 shows
  // the deletion of 9 was undone with the rest.
  store_.scalar(
      "CREATE TRIGGER refuse_delete BEFORE DELETE ON records WHEN OLD.id = 6 "
      "BEGIN SELECT RAISE(ABORT, 'delete refused'); END");
  expect_error(
      store_.call("store_apply_deletions", {{"tenantId", kTenant},
                                            {"resource", "sales/invoices"},
                                            {"deletions", {{{"id", 9}, {"hard", true}}, {{"id", 6}, {"hard", true}}}}}),
      "delete refused");
  EXPECT_EQ(row_count(), "2");
}

// Row 2's record is overwritten with text that is not JSON. get reports the parser's reason behind
// its own prefix. The query leaves that row out of data, yet total still counts it, because the
// count statement never reads the record text.
TEST_F(RecordsTest, InvalidStoredJsonFailsGetButIsSkippedByQueries) {
  upsert({row(1, "ok", {{"docDate", "2024-01-01"}}), row(2, "bad", {{"docDate", "2024-01-02"}})});
  store_.scalar("UPDATE records SET record = '{not json' WHERE id = 2");
  auto r = get(2);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().starts_with("A stored record is damaged: parse error")) << r.error();
  EXPECT_EQ(r.error().find("json.exception"), std::string::npos) << "the library's tag reached the page";
  const Json page =
      ok("store_query", {{"tenantId", kTenant}, {"resource", "sales/invoices"}, {"spec", Json::object()}});
  EXPECT_EQ(page["data"], Json::array({"ok"}));
  EXPECT_EQ(page["total"], 2);
}

// The second lookup differs only by a trailing space in the resource, so resource names are
// compared exactly.
TEST_F(RecordsTest, RowsAreKeyedByTenantAndResource) {
  upsert({row(1, "mine")});
  EXPECT_EQ(ok_value(store_.call("store_get", {{"tenantId", kTenant + 1}, {"resource", "sales/invoices"}, {"id", 1}})),
            nullptr);
  EXPECT_EQ(ok_value(store_.call("store_get", {{"tenantId", kTenant}, {"resource", "sales/invoices "}, {"id", 1}})),
            nullptr);
}

}  // namespace
}  // namespace merova::testing
