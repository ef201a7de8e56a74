#include "doubles/memory_vault.h"
#include "store/connection.h"
#include "store/keys.h"
#include "store/query.h"
#include "store/schema.h"
#include "store_fixture.h"

namespace merova::testing {
namespace {

constexpr const char* kKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
constexpr const char* kLiveIndexes[] = {"ix_records_live_list", "ix_records_live_party", "ix_records_live_cursor"};

// Opens tenant `tenant`'s file in `dir` keyed with kKey, as the store does,
// and runs `script` (nullptr: nothing).
sql::Db open_keyed(const TempDir& dir, std::int64_t tenant, const char* script) {
  auto db = sql::Db::open(store_keys::database_file(dir.path(), tenant));
  EXPECT_TRUE(db.ok()) << db.error();
  EXPECT_TRUE(db->exec((std::string("PRAGMA key = \"x'") + kKey + "'\";").c_str()).ok());
  if (script != nullptr) {
    auto st = db->exec(script);
    EXPECT_TRUE(st.ok()) << st.error();
  }
  return std::move(*db);
}

std::vector<std::string> strings(sql::Db& db, const std::string& sql, const std::vector<sql::Value>& params = {}) {
  std::vector<std::string> out;
  auto stmt = db.prepare(sql);
  EXPECT_TRUE(stmt.ok()) << stmt.error() << " in " << sql;
  if (!stmt) return out;
  EXPECT_TRUE(stmt->bind_all(params).ok());
  for (auto row = stmt->step(); row && *row; row = stmt->step()) out.push_back(stmt->text(0).value_or(""));
  return out;
}

std::vector<std::string> live_indexes(sql::Db& db) {
  return strings(db,
                 "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix_records_live_%' ORDER BY name");
}

// The plan of `sql` as one line of its detail texts.
std::string query_plan(sql::Db& db, const std::string& sql, std::vector<sql::Value> params) {
  std::string plan;
  auto stmt = db.prepare("EXPLAIN QUERY PLAN " + sql);
  EXPECT_TRUE(stmt.ok()) << stmt.error();
  if (!stmt) return plan;
  EXPECT_TRUE(stmt->bind_all(params).ok());
  for (auto row = stmt->step(); row && *row; row = stmt->step()) plan += stmt->text(3).value_or("") + "; ";
  return plan;
}

TEST(LiveIndexes, CountAndPageStatementsUseThem) {
  TempDir dir;
  sql::Db db = open_keyed(dir, 1, nullptr);
  ASSERT_TRUE(prepare_connection(db).ok());
  ASSERT_TRUE(build_live_indexes(db).ok());
  struct Case {
    const char* name;
    Json spec;
    const char* index;
  };
  const Case cases[] = {
      {"default page", Json::object(), "ix_records_live_list"},
      {"ascending with a date range",
       {{"sortOrder", "asc"}, {"docDateFrom", "2024-04-01"}, {"docDateTo", "2024-04-30"}},
       "ix_records_live_list"},
      {"one party", {{"partyIds", {17}}}, "ix_records_live_party"},
      {"sort by updated_at", {{"sortBy", "updated_at"}}, "ix_records_live_cursor"},
      // The page seeks the key from its place; the count must still come from a live index alone.
      {"read by id from a place",
       {{"sortBy", "id"}, {"sortOrder", "asc"}, {"idAfter", 40}},
       "sqlite_autoindex_records_1 (tenant_id=? AND resource=? AND id>?)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = query::plan(1, "sales/invoices", c.spec);
    // Any live index answers the count; the engine reads no table row for it
    // (it only seeks the table when a column is needed).
    const std::string count = query_plan(db, p.count_sql, p.params);
    EXPECT_NE(count.find("USING INDEX ix_records_live_"), std::string::npos) << count;
    auto page_params = p.params;
    page_params.insert(page_params.end(), {p.limit, p.offset});
    const std::string page = query_plan(db, p.page_sql, page_params);
    EXPECT_NE(page.find(std::string("USING INDEX ") + c.index), std::string::npos) << page;
    EXPECT_EQ(page.find("TEMP B-TREE"), std::string::npos) << page;  // rows come in order, no sort
  }
  // Deleted rows are not in the live indexes, so asking for them must not use one.
  const auto p = query::plan(1, "sales/invoices", {{"includeDeleted", true}});
  EXPECT_EQ(query_plan(db, p.count_sql, p.params).find("ix_records_live"), std::string::npos);
}

Json row(std::int64_t id, const char* date, std::int64_t party, const char* updated, bool deleted = false) {
  Json r = {{"id", id}, {"updatedAt", updated}, {"docDate", date}, {"partyId", party}, {"record", {{"n", id}}}};
  if (deleted) r["deletedAt"] = "2024-06-01";
  return r;
}

Json ids_of(const Json& result) {
  Json ids = Json::array();
  for (const auto& r : result.at("data")) ids.push_back(r.at("n"));
  return ids;
}

// Tenant `tenant`'s file as the previous version wrote it: the specified
// schema alone, three live rows and a deleted one; its key in `vault`.
void write_previous_version_file(const TempDir& dir, MemoryVault& vault, std::int64_t tenant) {
  ASSERT_TRUE(vault.write(store_keys::kKeyService, store_keys::vault_account(tenant), kKey).ok());
  sql::Db old = open_keyed(dir, tenant, kSchemaScript);
  auto insert = old.prepare(
      "INSERT INTO records (tenant_id, resource, id, updated_at, doc_date, party_id, deleted_at, record)"
      " VALUES (?1, 'r', 1, 'u3', '2024-01-02', 7, NULL, '{\"n\":1}'), (?1, 'r', 2, 'u1', '2024-01-03', 8, NULL, "
      "'{\"n\":2}'),"
      " (?1, 'r', 3, 'u2', '2024-01-01', 7, 'gone', '{\"n\":3}'), (?1, 'r', 4, 'u4', '2024-01-01', 7, NULL, "
      "'{\"n\":4}')");
  ASSERT_TRUE(insert.ok()) << insert.error();
  ASSERT_TRUE(insert->bind(1, tenant).ok());
  ASSERT_TRUE(insert->run().ok());
  EXPECT_TRUE(live_indexes(old).empty());
}

TEST(LiveIndexes, FileOfThePreviousVersionGainsThemAndKeepsItsData) {
  TempDir dir;
  MemoryVault vault;
  constexpr std::int64_t kTenant = 5;
  write_previous_version_file(dir, vault, kTenant);
  StoreHarness store(vault);
  ASSERT_TRUE(store.call("store_unlock", {{"tenantId", kTenant}, {"dataDir", dir.str()}}).ok());
  auto query = [&](Json spec) {
    return ok_value(store.call("store_query", {{"tenantId", kTenant}, {"resource", "r"}, {"spec", std::move(spec)}}));
  };
  auto r = query(Json::object());
  EXPECT_EQ(ids_of(r), Json({2, 1, 4}));
  EXPECT_EQ(r.at("total"), 3);
  EXPECT_EQ(ids_of(query({{"partyIds", {7}}})), Json({1, 4}));
  EXPECT_EQ(ids_of(query({{"sortBy", "updated_at"}, {"sortOrder", "asc"}})), Json({2, 1, 4}));
  EXPECT_EQ(ids_of(query({{"includeDeleted", true}, {"sortBy", "id"}})), Json({4, 3, 2, 1}));
  EXPECT_EQ(store.scalar("PRAGMA integrity_check"), "ok");
  ok_value(store.call("store_bulk_upsert",
                      {{"tenantId", kTenant},
                       {"resource", "r"},
                       {"rows", {row(3, "2024-01-05", 8, "u5"), row(1, "2024-01-02", 7, "u3", true)}}}));
  store.state().lock();

  {
    // The previous version opens the file with its script alone, and keeps
    // the new indexes up to date as it writes.
    sql::Db old = open_keyed(dir, kTenant, kSchemaScript);
    EXPECT_EQ(live_indexes(old),
              (std::vector<std::string>{"ix_records_live_cursor", "ix_records_live_list", "ix_records_live_party"}));
    ASSERT_TRUE(old.exec("UPDATE records SET deleted_at = 'gone' WHERE id = 4;"
                         "INSERT INTO records (tenant_id, resource, id, updated_at, doc_date, party_id, record)"
                         " VALUES (5, 'r', 6, 'u6', '2024-01-04', 7, '{\"n\":6}')")
                    .ok());
  }
  ASSERT_TRUE(store.call("store_unlock", {{"tenantId", kTenant}, {"dataDir", dir.str()}}).ok());
  EXPECT_EQ(store.scalar("PRAGMA integrity_check"), "ok");
  r = query(Json::object());
  EXPECT_EQ(ids_of(r), Json({3, 6, 2}));
  EXPECT_EQ(r.at("total"), 3);
  EXPECT_EQ(ids_of(query({{"partyIds", {7}}})), Json({6}));
  EXPECT_EQ(ids_of(query({{"sortBy", "updated_at"}})), Json({6, 3, 2}));
}

TEST(LiveIndexes, LargeFilesGetThemInTheBackgroundWithoutLosingData) {
  TempDir dir;
  MemoryVault vault;
  StoreSettings settings;
  settings.inline_index_build_max_kib = 0;  // every file counts as large
  StoreHarness store(vault, settings);
  const std::int64_t tenants[] = {5, 6};
  for (auto t : tenants) write_previous_version_file(dir, vault, t);
  auto unlock = [&](std::int64_t t) { return store.call("store_unlock", {{"tenantId", t}, {"dataDir", dir.str()}}); };
  auto page = [&](std::int64_t t) {
    return ok_value(store.call("store_query", {{"tenantId", t}, {"resource", "r"}, {"spec", Json::object()}}));
  };
  auto live_count = [&] {
    return store.scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'ix_records_live_%'");
  };

  // Locking, or unlocking another tenant, while a build may be running
  // stops it cleanly; the next unlock of that file starts it again.
  ASSERT_TRUE(unlock(5).ok());
  store.state().lock();
  ASSERT_TRUE(unlock(5).ok());
  ASSERT_TRUE(unlock(6).ok());
  EXPECT_EQ(ids_of(page(6)), Json({2, 1, 4}));  // whether built yet or not
  store.state().index_builder().wait();
  EXPECT_EQ(live_count(), "3");
  for (auto t : tenants) {
    SCOPED_TRACE(t);
    ASSERT_TRUE(unlock(t).ok());
    store.state().index_builder().wait();
    EXPECT_EQ(live_count(), "3");
    EXPECT_EQ(store.scalar("PRAGMA integrity_check"), "ok");
    auto r = page(t);
    EXPECT_EQ(ids_of(r), Json({2, 1, 4}));
    EXPECT_EQ(r.at("total"), 3);
  }
}

TEST(StoreSettings, CacheIsSizedToTheFileWithinBounds) {
  StoreSettings s;
  s.max_cache_kib = 512 * 1024;
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {0, 65536},                           // a new file still gets the floor
      {40000, 65536},                       // 50000 wanted, below the floor
      {100000, 125000},                     // a quarter more than the file
      {400000, 500000}, {1000000, 524288},  // capped
  };
  for (const auto& [file_kib, cache_kib] : cases) EXPECT_EQ(cache_kib_for(file_kib, s), cache_kib) << file_kib;
}

}  // namespace
}  // namespace merova::testing
