/*
 * Checks query::plan, which turns a JSON spec into a WHERE clause, bound parameters, a count
 * statement and a page statement. The plan is first compared as plain text, then run end to end
 * through the store_query command over rows seeded with store_bulk_upsert. The text tests pin the
 * fragment order, the sort mapping and the limit/offset clamping. The fixture tests check
 * ordering, filters, paging by idAfter and search matching. Each fixture test unlocks its own
 * store in a fresh temporary directory, so seeded rows never carry over from one test to the next.
 */
#include "store/query.h"
#include "store_fixture.h"

#include <limits>

namespace merova::testing {
namespace {

// One plan expectation. Clause and parameters are given only as what follows the tenant and
// resource prefix, which every case shares.
struct PlanCase {
  const char* name;
  Json spec;
  std::string clause_tail;  // after " WHERE tenant_id = ? AND resource = ?"
  Json params_tail;         // after [tenant, resource]
};

// Converts the plan's bound values into a JSON array so a whole list compares in one EXPECT_EQ.
// The std::monostate alternative becomes JSON null, and every other alternative is pushed as is.
Json params_json(const std::vector<sql::Value>& params) {
  Json out = Json::array();
  for (const auto& v : params) {
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::monostate>)
            out.push_back(nullptr);
          else
            out.push_back(x);
        },
        v);
  }
  return out;
}

// Spec members are emitted in one fixed order however they are given. Null members, empty lists
// and an empty search add nothing, and includeDeleted true drops the deleted_at filter. Example:
// the "everything" case binds the two dates first, then parties 5,6, warehouse 4, ids 1,2,3, the
// statuses, and last the search wrapped as %ab%. idAfter comes after the search.
TEST(QueryPlan, FragmentsFollowTheFixedOrderWithBoundValues) {
  const PlanCase cases[] = {
      {"empty", Json::object(), " AND deleted_at IS NULL", Json::array()},
      {"include deleted", {{"includeDeleted", true}}, "", Json::array()},
      {"null members are absent",
       {{"includeDeleted", nullptr}, {"partyIds", nullptr}, {"search", nullptr}},
       " AND deleted_at IS NULL",
       Json::array()},
      {"empty lists and search add nothing",
       {{"partyIds", Json::array()}, {"statuses", Json::array()}, {"search", ""}},
       " AND deleted_at IS NULL",
       Json::array()},
      {"single party", {{"partyIds", {7}}}, " AND deleted_at IS NULL AND party_id IN (?)", {7}},
      {"everything, given in another order",
       {{"search", "ab"},
        {"statuses", {"paid", "due"}},
        {"ids", {1, 2, 3}},
        {"warehouseIds", {4}},
        {"partyIds", {5, 6}},
        {"docDateTo", "2024-12-31"},
        {"docDateFrom", "2024-01-01"},
        {"includeDeleted", false}},
       " AND deleted_at IS NULL AND doc_date >= ? AND doc_date <= ? AND party_id IN (?,?) AND warehouse_id IN (?)"
       " AND id IN (?,?,?) AND status IN (?,?) AND record LIKE ?",
       {"2024-01-01", "2024-12-31", 5, 6, 4, 1, 2, 3, "paid", "due", "%ab%"}},
      {"id after, last",
       {{"idAfter", 40}, {"search", "ab"}},
       " AND deleted_at IS NULL AND record LIKE ? AND id > ?",
       {"%ab%", 40}},
      {"hostile search is a value",
       {{"search", "x' OR 1=1 --"}},
       " AND deleted_at IS NULL AND record LIKE ?",
       {"%x' OR 1=1 --%"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Tenant 3 and resource "r" are the first two bound values in every case, which is why
    // expected starts as [3, "r"].
    const auto p = query::plan(3, "r", c.spec);
    EXPECT_EQ(p.clause, " WHERE tenant_id = ? AND resource = ?" + c.clause_tail);
    Json expected = Json::array({3, "r"});
    for (const auto& v : c.params_tail) expected.push_back(v);
    EXPECT_EQ(params_json(p.params), expected);
    // The count statement is expected to write the idAfter term as "+id > ?". Inserting '+' five
    // characters into the found fragment puts it just before "id", so " AND id > ?" becomes " AND
    // +id > ?". Clauses without idAfter are used unchanged.
    std::string count_clause = p.clause;
    if (auto at = count_clause.find(" AND id > ?"); at != std::string::npos) count_clause.insert(at + 5, "+");
    EXPECT_EQ(p.count_sql, "SELECT COUNT(*) FROM records" + count_clause);
  }
}

// sortBy is accepted only as an exact, case-sensitive column name from the list, and only
// lowercase "asc" flips the direction. "ASC", "Amount", party_id and SQL-shaped text all fall back
// to doc_date DESC. In every case here id follows as a tie-breaker in the same direction, so
// sorting by id reads "id ASC, id ASC".
TEST(QueryPlan, SortOnlyThroughTheFixedLists) {
  const std::tuple<Json, std::string> cases[] = {
      {Json::object(), "doc_date DESC, id DESC"},
      {{{"sortBy", "id"}, {"sortOrder", "asc"}}, "id ASC, id ASC"},
      {{{"sortBy", "amount"}}, "amount DESC, id DESC"},
      {{{"sortBy", "updated_at"}, {"sortOrder", "desc"}}, "updated_at DESC, id DESC"},
      {{{"sortBy", "doc_date"}, {"sortOrder", "ASC"}}, "doc_date DESC, id DESC"},
      {{{"sortBy", "party_id"}}, "doc_date DESC, id DESC"},
      {{{"sortBy", "Amount"}}, "doc_date DESC, id DESC"},
      {{{"sortBy", "id; DROP TABLE records"}, {"sortOrder", "asc; --"}}, "doc_date DESC, id DESC"},
  };
  for (const auto& [spec, order] : cases) {
    const auto p = query::plan(1, "r", spec);
    // LIMIT and OFFSET stay placeholders, so page size and offset are bound values rather than
    // part of the statement text.
    EXPECT_EQ(p.page_sql, "SELECT record FROM records" + p.clause + " ORDER BY " + order + " LIMIT ? OFFSET ?")
        << spec.dump();
  }
}

TEST(QueryPlan, PageSizeAndOffsetAreClamped) {
  // perPage defaults to 50 and is clamped to 1..1000. page defaults to 1, and anything below 1
  // counts as 1. offset is (page−1)×perPage, so perPage −4 with page 3 gives limit 1 and offset 2.
  // In the last case (kMax−1)×1000 does not fit in int64, and the offset is expected to stop at
  // kMax.
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  const std::tuple<Json, std::int64_t, std::int64_t> cases[] = {
      {Json::object(), 50, 0},
      {{{"perPage", 5000}}, 1000, 0},
      {{{"perPage", 0}}, 1, 0},
      {{{"perPage", -4}, {"page", 3}}, 1, 2},
      {{{"page", 0}}, 50, 0},
      {{{"page", -3}}, 50, 0},
      {{{"page", 3}, {"perPage", 20}}, 20, 40},
      {{{"page", kMax}, {"perPage", 1000}}, 1000, kMax},
  };
  for (const auto& [spec, limit, offset] : cases) {
    const auto p = query::plan(1, "r", spec);
    EXPECT_EQ(p.limit, limit) << spec.dump();
    EXPECT_EQ(p.offset, offset) << spec.dump();
  }
}

// Every query helper addresses the sales/invoices resource of kTenant. seed can target another
// resource, so a test can show that queries stay within one resource.
class QueryTest : public OpenStoreTest {
 protected:
  void seed(Json rows, const std::string& resource = "sales/invoices") {
    ok("store_bulk_upsert", {{"tenantId", kTenant}, {"resource", resource}, {"rows", std::move(rows)}});
  }
  Json query(Json spec) {
    return ok("store_query", {{"tenantId", kTenant}, {"resource", "sales/invoices"}, {"spec", std::move(spec)}});
  }
  // The ids of a result page (every seeded record is {"id": n, ...}).
  Json ids(Json spec) {
    const Json page = query(std::move(spec));
    Json out = Json::array();
    for (const auto& r : page["data"]) out.push_back(r["id"]);
    return out;
  }
};

// Builds one upsert row whose record body also carries the id, which is how ids() reads ids back
// from result data. updatedAt is "u" plus 100−id, so higher ids sort first by updatedAt as text:
// id 5 gets "u95" and id 1 gets "u99". Members of extra add or overwrite top-level row members
// such as amount or deletedAt.
Json rec(std::int64_t id, Json doc_date, Json extra = Json::object(), Json body = Json::object()) {
  body["id"] = id;
  Json r = {
      {"id", id}, {"updatedAt", "u" + std::to_string(100 - id)}, {"docDate", std::move(doc_date)}, {"record", body}};
  // An extra passed as {} arrives as a null JSON value and is skipped rather than merged.
  if (!extra.is_null()) r.update(extra);
  return r;
}

// Ids divisible by 3 carry the earlier date 2024-01-10. Newest-first order therefore starts with
// the highest id not divisible by 3: 59, then 58. Row 61 is deleted and row 62 belongs to another
// resource, so neither counts toward the total of 60.
TEST_F(QueryTest, DefaultPageIsNewestFirstLiveRowsWithTotal) {
  Json rows = Json::array();
  for (int id = 1; id <= 60; ++id) rows.push_back(rec(id, "2024-01-" + std::string(id % 3 == 0 ? "10" : "20")));
  rows.push_back(rec(61, "2024-12-31", {{"deletedAt", "x"}}));
  seed(rows);
  seed({rec(62, "2025-01-01")}, "sales/other");

  const Json page = query(Json::object());
  EXPECT_EQ(member_names(page), (std::vector<std::string>{"data", "total"}));
  EXPECT_EQ(page["total"], 60);
  ASSERT_EQ(page["data"].size(), 50u);
  EXPECT_EQ(page["data"][0]["id"], 59) << "latest date, then highest id";
  EXPECT_EQ(page["data"][1]["id"], 58);
  // With includeDeleted, the deleted row 61 has the latest date and comes first.
  EXPECT_EQ(query({{"includeDeleted", true}, {"perPage", 1}})["data"][0]["id"], 61);
  // A page past the end returns empty data but still reports the full total.
  const Json past = query({{"page", 99}});
  EXPECT_EQ(past["data"], Json::array());
  EXPECT_EQ(past["total"], 60);
}

// Rows 2 and 5 have no docDate: ascending puts them first and descending puts them last. id breaks
// ties in the sort direction, as for rows 1 and 4 on 2024-02-01. Row 5 has no amount, so ascending
// by amount gives 5, 3, then 1 and 2 at 5.0, then 4.
TEST_F(QueryTest, SortMappingWithIdTieBreakAndNullDates) {
  seed({rec(1, "2024-02-01", {{"amount", 5.0}}), rec(2, nullptr, {{"amount", 5.0}}),
        rec(3, "2024-01-01", {{"amount", 1.0}}), rec(4, "2024-02-01", {{"amount", 9.0}}), rec(5, nullptr)});
  EXPECT_EQ(ids({{"sortOrder", "asc"}}), Json({2, 5, 3, 1, 4})) << "nulls first ascending, id tie-break";
  EXPECT_EQ(ids(Json::object()), Json({4, 1, 3, 5, 2})) << "nulls last descending";
  EXPECT_EQ(ids({{"sortBy", "amount"}, {"sortOrder", "asc"}}), Json({5, 3, 1, 2, 4}));
  EXPECT_EQ(ids({{"sortBy", "updated_at"}, {"sortOrder", "asc"}}), Json({5, 4, 3, 2, 1}));
  // The unknown "Amount" and the uppercase "ASC" both fall back, so the order equals the default
  // one.
  EXPECT_EQ(ids({{"sortBy", "Amount"}, {"sortOrder", "ASC"}}), Json({4, 1, 3, 5, 2}));
  // 2024-01-15 lies between row 3 and rows 1 and 4. docDateFrom keeps 1 and 4, and docDateTo keeps
  // 3. The last case shows that both bounds are inclusive.
  EXPECT_EQ(ids({{"docDateFrom", "2024-01-15"}}), Json({4, 1})) << "null dates never match a date filter";
  EXPECT_EQ(ids({{"docDateTo", "2024-01-15"}}), Json({3}));
  EXPECT_EQ(ids({{"docDateFrom", "2024-01-01"}, {"docDateTo", "2024-02-01"}, {"sortBy", "id"}, {"sortOrder", "asc"}}),
            Json({1, 3, 4}));
}

// partyId is id mod 3, warehouseId is id mod 2, and only multiples of 4 are paid. partyIds [1]
// therefore gives 1, 4, 7, 10, and adding warehouse 0 and status paid leaves only 4. The unknown
// id 99 simply matches nothing.
TEST_F(QueryTest, ListFiltersAndPaging) {
  Json rows = Json::array();
  for (int id = 1; id <= 12; ++id) {
    rows.push_back(rec(id, "2024-03-" + std::to_string(10 + id),
                       {{"partyId", id % 3}, {"warehouseId", id % 2}, {"status", id % 4 == 0 ? "paid" : "due"}}));
  }
  seed(rows);
  EXPECT_EQ(ids({{"partyIds", {1}}, {"sortBy", "id"}, {"sortOrder", "asc"}}), Json({1, 4, 7, 10}));
  EXPECT_EQ(ids({{"partyIds", {1}}, {"warehouseIds", {0}}, {"statuses", {"paid"}}}), Json({4}));
  EXPECT_EQ(ids({{"ids", {2, 3, 99}}, {"sortBy", "id"}, {"sortOrder", "asc"}}), Json({2, 3}));
  EXPECT_EQ(query({{"statuses", {"paid", "due"}}})["total"], 12);
  EXPECT_EQ(ids({{"perPage", 5}, {"page", 2}, {"sortBy", "id"}, {"sortOrder", "asc"}}), Json({6, 7, 8, 9, 10}));
  // perPage 0 clamps to 1 and page −3 to the first page. sortOrder defaults to descending, so the
  // single row is 12.
  EXPECT_EQ(ids({{"perPage", 0}, {"page", -3}, {"sortBy", "id"}}), Json({12}));
}

// Pages of three, sorted by id ascending, each start after the last id seen. Rows 5 and 95 are
// written after the first page (10, 20, 30). Row 5 lies behind the reader and never appears, while
// 95 shows up between 90 and 100. The last page [95, 100] is short and ends the loop.
TEST_F(QueryTest, ReadingByIdAfterSeesEveryRowOnceWhileRowsAreWritten) {
  Json rows = Json::array();
  for (int id = 10; id <= 100; id += 10) rows.push_back(rec(id, "2024-03-01"));
  seed(rows);
  const Json by_id = {{"sortBy", "id"}, {"sortOrder", "asc"}, {"perPage", 3}};
  Json seen = Json::array();
  std::int64_t last = 0;
  for (int pages = 0; pages < 10; ++pages) {
    Json spec = by_id;
    spec["idAfter"] = last;
    const Json page = query(spec);
    for (const auto& r : page["data"]) seen.push_back(r["id"]);
    // A short page means nothing is left. The bound of ten pages stops the loop even if no short
    // page ever came.
    if (page["data"].size() < 3) break;
    last = page["data"].back()["id"].get<std::int64_t>();
    // A sync pull landing between two pages: a row before the reader's place and one after it.
    if (pages == 0) seed({rec(5, "2024-03-01"), rec(95, "2024-03-01")});
  }
  // Paging by offset would have shown 30 twice; the row behind the reader is its catch-up's to tell.
  EXPECT_EQ(seen, Json({10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 100}));
  // After id 90 only 95 and 100 remain, so total counts the rows past idAfter rather than the
  // whole resource.
  EXPECT_EQ(query({{"idAfter", 90}})["total"], 2) << "the total counts what is left";
}

// The search is bound as a LIKE pattern over the stored record JSON text, so quotes and SQL-shaped
// text match only as literal characters. Results come in the default newest-first order, which is
// why "a_c" lists 4 before 3.
TEST_F(QueryTest, HostileSearchOnlyMatchesText) {
  const std::string big(10 * 1024, 'Q');
  seed({rec(1, "2024-01-01", {}, {{"name", "O'Brien \"quoted\""}}), rec(2, "2024-01-02", {}, {{"name", "100% cotton"}}),
        rec(3, "2024-01-03", {}, {{"name", "abc"}}), rec(4, "2024-01-04", {}, {{"name", "a_c"}}),
        rec(5, "2024-01-05", {}, {{"note", big}})});
  // Matching runs on the JSON text. An embedded quote must therefore be searched in its escaped
  // form, and the key text "name" matches every record with a name member. The 10 KiB note matches
  // itself, but one extra character matches nothing.
  const std::pair<std::string, Json> cases[] = {
      {"O'Brien", {1}},
      {"\\\"quoted\\\"", {1}},
      {"'; DROP TABLE records; --", Json::array()},
      {"') OR 1=1 --", Json::array()},
      {"0% c", {2}},
      {"a_c", {4, 3}},  // "_" is a wildcard
      {"ABC", {3}},     // ASCII case-insensitive
      {"\"name\"", {4, 3, 2, 1}},
      {big, {5}},
      {big + "x", Json::array()},
      {std::string("ab\0c", 4), Json::array()},  // LIKE would stop at the NUL and match all
      {std::string("\0", 1), Json::array()},
  };
  for (const auto& [search, expected] : cases) {
    EXPECT_EQ(ids({{"search", search}}), expected) << search.substr(0, 40);
  }
  // A lone % is a wildcard and matches all five records.
  EXPECT_EQ(query({{"search", "%"}})["total"], 5);
  EXPECT_EQ(query(Json::object())["total"], 5) << "the table is intact";
}

}  // namespace
}  // namespace merova::testing
