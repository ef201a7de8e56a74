// The store on an encrypted database against the same commands on an
// unencrypted database opened with the same library, the same schema and the
// same connection settings, in the same run: bulk upserts through the
// dispatcher (JSON parsing and argument decoding included), list queries
// warm and as the first query after opening, and what an unlock costs.
//
// Every piece of work runs on both sides in turn (the side that goes first
// alternates), is repeated, and the minimum of each of wall and thread CPU
// time is kept; ratios are encrypted / plain. Page-cache misses are the
// engine's count for the fastest encrypted run.
//
//   bench_store [--rows=N] [--repeats=R] [--unlock-rows=M] [--max-cache-mib=C]
//
// --rows: rows of the queried resource (default 200000, about 1 KB each).
// --unlock-rows: also measure unlocking a file of M rows written without the
// list indexes, which the unlock then builds (default 0: skipped).
// --max-cache-mib: the page cache's upper bound on both sides.
#include "doubles/memory_vault.h"
#include "lib/dispatcher.h"
#include "store/connection.h"
#include "store/store_commands.h"
#include "store/store_state.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace merova {
namespace {

constexpr std::int64_t kTenant = 1;
constexpr int kParties = 400;
constexpr int kBatch = 10000;

std::filesystem::path make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "merova-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double wall_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A dispatcher with the store commands over one StoreState.
struct Side {
  Side(Vault& vault, std::filesystem::path dir, bool encrypted, StoreSettings settings)
      : dir(std::move(dir)), encrypted(encrypted), state(settings) {
    (void)register_store_commands(dispatcher, state, vault);
  }
  Json call(const std::string& name, const Json& args) {
    Json out;
    dispatcher.dispatch(name, args, [&](Outcome o) {
      if (!o) {
        std::fprintf(stderr, "%s failed: %s\n", name.c_str(), o.error().c_str());
        std::abort();
      }
      out = o->decoded();
    });
    return out;
  }
  // Closes and opens the database again, leaving an empty page cache.
  void reopen(std::int64_t tenant = kTenant) {
    if (encrypted) {
      call("store_unlock", {{"tenantId", tenant}, {"passphrase", "bench"}, {"dataDir", dir.string()}});
      return;
    }
    auto db = sql::Db::open(dir / ("plain_" + std::to_string(tenant) + ".db"));
    if (!db || !prepare_connection(*db, state.settings()) || !build_live_indexes(*db) ||
        !state.swap_in(std::move(*db))) {
      std::abort();
    }
  }
  // Runs `sql` and reads one integer.
  std::int64_t scalar(const char* sql) {
    auto r = state.with_open_store([&](sql::Db& db) -> Result<std::int64_t> {
      auto stmt = db.prepare(sql);
      if (!stmt) return fail(stmt.error());
      auto row = stmt->step();
      if (!row || !*row) return fail("no row");
      return stmt->integer(0);
    });
    if (!r) std::abort();
    return *r;
  }
  // Page-cache misses since the last call.
  int cache_misses() {
    int misses = 0;
    (void)state.with_open_store([&](sql::Db& db) -> Status {
      int high = 0;
      sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &high, 1);
      return ok_status();
    });
    return misses;
  }
  void exec(const char* sql) {
    auto r = state.with_open_store([&](sql::Db& db) { return db.exec(sql); });
    if (!r) std::abort();
  }

  std::filesystem::path dir;
  bool encrypted;
  WorkerPool pool{1};
  Dispatcher dispatcher{pool};
  StoreState state;
};

// About 1 KB of JSON per record, like a sales invoice with a few lines.
Json invoice(int id, std::mt19937& rng) {
  Json lines = Json::array();
  for (int i = 0; i < 4; ++i) {
    lines.push_back({{"itemId", rng() % 5000},
                     {"name", "Item " + std::to_string(rng() % 5000) + " assorted pack"},
                     {"qty", rng() % 20 + 1},
                     {"rate", (rng() % 100000) / 100.0},
                     {"gstRate", 18},
                     {"hsn", "39241090"}});
  }
  const int day = static_cast<int>(rng() % 28) + 1;
  char date[11];
  std::snprintf(date, sizeof date, "2024-%02d-%02d", static_cast<int>(rng() % 12) + 1, day);
  Json record = {{"id", id},
                 {"number", "INV-" + std::to_string(id)},
                 {"date", date},
                 {"party", {{"id", rng() % kParties}, {"name", "Customer " + std::to_string(rng() % kParties)}}},
                 {"status", rng() % 3 == 0 ? "paid" : "due"},
                 {"lines", lines},
                 {"notes", std::string(200, static_cast<char>('a' + rng() % 26))}};
  if (id % 1000 == 7) record["notes"] = "needle in the haystack";
  char updated[32];
  std::snprintf(updated, sizeof updated, "2024-12-%02dT%02d:%02d:%02d", id % 28 + 1, id / 3600 % 24, id / 60 % 60,
                id % 60);
  return {{"id", id},
          {"updatedAt", updated},
          {"docDate", date},
          {"partyId", record["party"]["id"]},
          {"warehouseId", rng() % 4},
          {"status", record["status"]},
          {"amount", (rng() % 10000000) / 100.0},
          {"record", record}};
}

std::string upsert_line(const std::string& resource, int rows, int first_id) {
  std::mt19937 rng(static_cast<unsigned>(first_id));
  Json list = Json::array();
  for (int i = 0; i < rows; ++i) list.push_back(invoice(first_id + i, rng));
  return Json({{"tenantId", kTenant}, {"resource", resource}, {"rows", list}}).dump();
}

void seed(Side& side, const std::string& resource, int rows) {
  for (int first = 1; first <= rows; first += kBatch) {
    side.call("store_bulk_upsert", Json::parse(upsert_line(resource, std::min(kBatch, rows - first + 1), first)));
  }
}

struct Best {
  double wall = std::numeric_limits<double>::infinity();
  double cpu = std::numeric_limits<double>::infinity();
  int misses = 0;
};

struct Row {
  std::string work;
  Best enc, plain;
};

// Runs `work` `repeats` times on each side, alternating which goes first.
// `before` runs untimed ahead of every timed run.
Row compare(const std::string& name, Side& enc, Side& plain, int repeats, const std::function<void(Side&, int)>& work,
            const std::function<void(Side&, int)>& before = nullptr) {
  Row row{name, {}, {}};
  for (int r = 0; r < repeats; ++r) {
    for (int k = 0; k < 2; ++k) {
      const bool encrypted = (r + k) % 2 == 0;
      Side& side = encrypted ? enc : plain;
      Best& best = encrypted ? row.enc : row.plain;
      if (before) before(side, r);
      side.cache_misses();
      const double w0 = wall_ms(), c0 = thread_cpu_ms();
      work(side, r);
      const double c = thread_cpu_ms() - c0, w = wall_ms() - w0;
      const int misses = side.cache_misses();
      if (c < best.cpu) best.misses = misses;
      best.wall = std::min(best.wall, w);
      best.cpu = std::min(best.cpu, c);
    }
  }
  std::fprintf(stderr, "  %-28s enc %9.1f ms cpu, plain %9.1f ms cpu\n", name.c_str(), row.enc.cpu, row.plain.cpu);
  return row;
}

void print_table(const std::vector<Row>& rows) {
  std::printf("\n%-30s %10s %10s %10s %10s %7s %7s %10s\n", "work (min of runs, ms)", "enc wall", "enc cpu",
              "plain wall", "plain cpu", "x wall", "x cpu", "enc misses");
  for (const auto& r : rows) {
    std::printf("%-30s %10.1f %10.1f %10.1f %10.1f %7.2f %7.2f %10d\n", r.work.c_str(), r.enc.wall, r.enc.cpu,
                r.plain.wall, r.plain.cpu, r.enc.wall / r.plain.wall, r.enc.cpu / r.plain.cpu, r.enc.misses);
  }
}

int int_flag(int argc, char** argv, const char* name, int fallback) {
  const std::size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::atoi(argv[i] + n + 1);
  }
  return fallback;
}

// Unlocking a file of `rows` rows written by a version without the list
// indexes: the unlock builds them. Then a second unlock, with nothing to build.
void measure_unlock_build(Side& enc, int rows) {
  constexpr std::int64_t kOld = 3;
  enc.reopen(kOld);
  enc.exec(
      "DROP INDEX IF EXISTS ix_records_live_list; DROP INDEX IF EXISTS ix_records_live_party;"
      "DROP INDEX IF EXISTS ix_records_live_cursor;");
  std::fprintf(stderr, "seeding %d rows without the list indexes...\n", rows);
  seed(enc, "sales/invoices", rows);
  enc.state.lock();
  const Json page = {{"tenantId", kOld}, {"resource", "sales/invoices"}, {"spec", Json::object()}};
  double w0 = wall_ms(), c0 = thread_cpu_ms();
  enc.reopen(kOld);
  std::printf("unlock of a %d-row file lacking the list indexes: wall %8.1f ms, cpu %8.1f ms\n", rows, wall_ms() - w0,
              thread_cpu_ms() - c0);
  w0 = wall_ms(), c0 = thread_cpu_ms();
  enc.call("store_query", page);
  std::printf("  first default page while they are built:       wall %8.1f ms, cpu %8.1f ms\n", wall_ms() - w0,
              thread_cpu_ms() - c0);
  enc.state.index_builder().wait();
  std::printf("  background build done %8.1f ms after the unlock returned\n", wall_ms() - w0);
  w0 = wall_ms(), c0 = thread_cpu_ms();
  enc.call("store_query", page);
  std::printf("  next default page:                             wall %8.1f ms, cpu %8.1f ms\n", wall_ms() - w0,
              thread_cpu_ms() - c0);
  enc.state.lock();
  w0 = wall_ms(), c0 = thread_cpu_ms();
  enc.reopen(kOld);
  std::printf("second unlock, nothing to build:                 wall %8.1f ms, cpu %8.1f ms\n", wall_ms() - w0,
              thread_cpu_ms() - c0);
}

}  // namespace
}  // namespace merova

int main(int argc, char** argv) {
  using namespace merova;
  const int rows = int_flag(argc, argv, "--rows", 200000);
  const int repeats = int_flag(argc, argv, "--repeats", 5);
  const int unlock_rows = int_flag(argc, argv, "--unlock-rows", 0);
  StoreSettings settings;
  settings.max_cache_kib =
      int_flag(argc, argv, "--max-cache-mib", static_cast<int>(settings.max_cache_kib / 1024)) * 1024LL;

  const auto dir = make_temp_dir();
  MemoryVault vault;  // passphrase mode: the vault is never asked
  Side enc(vault, dir, true, settings), plain(vault, dir, false, settings);
  enc.reopen();
  plain.reopen();
  std::fprintf(stderr, "seeding %d rows into each database...\n", rows);
  seed(enc, "sales/invoices", rows);
  seed(plain, "sales/invoices", rows);
  // As at the next session: the cache is sized for the seeded file.
  enc.reopen();
  plain.reopen();

  const std::pair<const char*, Json> queries[] = {
      {"default page", Json::object()},
      {"party filter", {{"partyIds", {17}}}},
      {"sort by updated_at", {{"sortBy", "updated_at"}}},
      {"search", {{"search", "needle"}}},
  };
  auto query = [](const Json& spec) {
    return [spec](Side& s, int) {
      s.call("store_query", {{"tenantId", kTenant}, {"resource", "sales/invoices"}, {"spec", spec}});
    };
  };
  std::vector<Row> table;
  for (const auto& [name, spec] : queries) {
    query(spec)(enc, 0);  // warm-up
    query(spec)(plain, 0);
    table.push_back(compare(std::string(name) + " (warm)", enc, plain, repeats, query(spec)));
  }
  for (const auto& [name, spec] : queries) {
    table.push_back(compare(std::string(name) + " (first after open)", enc, plain, std::min(repeats, 3), query(spec),
                            [](Side& s, int) { s.reopen(); }));
  }
  const auto file_mb = [](Side& s) {
    return static_cast<double>(s.scalar("PRAGMA page_count") * s.scalar("PRAGMA page_size")) / (1 << 20);
  };
  std::printf("queried resource: %d rows; files: encrypted %.0f MiB, plain %.0f MiB; cache_size %lld / %lld\n", rows,
              file_mb(enc), file_mb(plain), static_cast<long long>(enc.scalar("PRAGMA cache_size")),
              static_cast<long long>(plain.scalar("PRAGMA cache_size")));

  for (int n : {10000, 100000}) {
    const std::string line = upsert_line("bench/upsert", n, 1);
    std::string call;
    table.push_back(compare(
        "bulk upsert " + std::to_string(n / 1000) + "k", enc, plain, n >= 100000 ? 3 : repeats,
        [&](Side& s, int) { s.call("store_bulk_upsert", Json::parse(call)); },
        [&](Side& s, int r) {
          // A fresh resource each round: the rows are new.
          call = line;
          const std::string from = "\"bench/upsert\"";
          call.replace(call.find(from), from.size(),
                       "\"bench/upsert-" + std::to_string(n) + "-" + std::to_string(r) + (s.encrypted ? "e\"" : "p\""));
        }));
  }
  print_table(table);

  {
    const double w0 = wall_ms(), c0 = thread_cpu_ms();
    enc.reopen();
    std::printf("\nunlock (passphrase, schema present)   wall %8.1f ms, cpu %8.1f ms\n", wall_ms() - w0,
                thread_cpu_ms() - c0);
  }
  if (unlock_rows > 0) measure_unlock_build(enc, unlock_rows);

  enc.state.lock();
  plain.state.lock();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
