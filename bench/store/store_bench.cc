// The store on an encrypted database against the same commands on an
// unencrypted database opened with the same library, in the same run: bulk
// upserts through the dispatcher (JSON parsing and argument decoding
// included) and list queries; plus the absolute cost of an unlock.
//
// Prints each encrypted/plain ratio after the runs. Vault-mode unlock is
// measured only when a Secret Service is reachable (run it under
// dbus-run-session with gnome-keyring, as the test script does).
#include "lib/dispatcher.h"
#include "platform/vault.h"
#include "store/store_commands.h"
#include "store/schema.h"
#include "store/store_state.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace merova {
namespace {

constexpr std::int64_t kTenant = 1;
constexpr int kQueryRows = 200000;
constexpr int kParties = 400;

std::filesystem::path make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "merova-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// A dispatcher with the store commands over one StoreState.
struct Side {
  explicit Side(Vault& vault) { (void)register_store_commands(dispatcher, state, vault); }
  Json call(const std::string& name, const Json& args) {
    Json out;
    dispatcher.dispatch(name, args, [&](Outcome o) {
      if (!o) {
        std::fprintf(stderr, "%s failed: %s\n", name.c_str(), o.error().c_str());
        std::abort();
      }
      out = std::move(*o);
    });
    return out;
  }
  WorkerPool pool{1};
  Dispatcher dispatcher{pool};
  StoreState state;
};

// About 1 KB of JSON per record, like a sales invoice with a few lines.
Json invoice(int id, std::mt19937& rng) {
  Json lines = Json::array();
  for (int i = 0; i < 4; ++i) {
    lines.push_back({{"itemId", rng() % 5000}, {"name", "Item " + std::to_string(rng() % 5000) + " assorted pack"},
                     {"qty", rng() % 20 + 1}, {"rate", (rng() % 100000) / 100.0}, {"gstRate", 18}, {"hsn", "39241090"}});
  }
  const int day = static_cast<int>(rng() % 28) + 1;
  char date[11];
  std::snprintf(date, sizeof date, "2024-%02d-%02d", static_cast<int>(rng() % 12) + 1, day);
  Json record = {{"id", id}, {"number", "INV-" + std::to_string(id)}, {"date", date},
                 {"party", {{"id", rng() % kParties}, {"name", "Customer " + std::to_string(rng() % kParties)}}},
                 {"status", rng() % 3 == 0 ? "paid" : "due"}, {"lines", lines},
                 {"notes", std::string(200, static_cast<char>('a' + rng() % 26))}};
  if (id % 1000 == 7) record["notes"] = "needle in the haystack";
  return {{"id", id}, {"updatedAt", "2024-12-01T00:00:" + std::to_string(id % 60)}, {"docDate", date},
          {"partyId", record["party"]["id"]}, {"warehouseId", rng() % 4}, {"status", record["status"]},
          {"amount", (rng() % 10000000) / 100.0}, {"record", record}};
}

std::string upsert_line(const std::string& resource, int rows, int first_id) {
  std::mt19937 rng(static_cast<unsigned>(first_id));
  Json list = Json::array();
  for (int i = 0; i < rows; ++i) list.push_back(invoice(first_id + i, rng));
  return Json({{"tenantId", kTenant}, {"resource", resource}, {"rows", list}}).dump();
}

struct World {
  std::filesystem::path dir = make_temp_dir();
  std::unique_ptr<Vault> vault = make_system_vault();
  Side encrypted{*vault};
  Side plain{*vault};
  std::map<int, std::string> lines;  // row count -> call text

  World() {
    encrypted.call("store_unlock", {{"tenantId", kTenant}, {"passphrase", "bench"}, {"dataDir", dir.string()}});
    auto db = sql::Db::open(dir / "plain.db");
    if (!db || !db->exec(kSchemaScript) || !plain.state.swap_in(std::move(*db))) std::abort();
    for (int n : {10000, 100000}) lines[n] = upsert_line("bench/upsert", n, 1);
    for (int first = 1; first <= kQueryRows; first += 10000) {
      const Json seed = Json::parse(upsert_line("sales/invoices", 10000, first));
      for (Side* side : {&encrypted, &plain}) side->call("store_bulk_upsert", seed);
    }
  }
  ~World() {
    encrypted.state.lock();
    plain.state.lock();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  Side& side(bool enc) { return enc ? encrypted : plain; }
};

World* world = nullptr;

void BulkUpsert(benchmark::State& state, bool enc, int rows) {
  Side& side = world->side(enc);
  int round = 0;
  for (auto _ : state) {
    // A fresh resource each round: seeding inserts new rows.
    state.PauseTiming();
    std::string line = world->lines[rows];
    const std::string from = "\"bench/upsert\"", to = "\"bench/upsert-" + std::to_string(++round) + "\"";
    line.replace(line.find(from), from.size(), to);
    state.ResumeTiming();
    Json args = Json::parse(line);
    benchmark::DoNotOptimize(side.call("store_bulk_upsert", args));
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void Query(benchmark::State& state, bool enc, Json spec) {
  Side& side = world->side(enc);
  const Json args = {{"tenantId", kTenant}, {"resource", "sales/invoices"}, {"spec", spec}};
  for (auto _ : state) benchmark::DoNotOptimize(side.call("store_query", args));
}

void Unlock(benchmark::State& state, bool passphrase) {
  Side& side = world->encrypted;
  Json args = {{"tenantId", passphrase ? kTenant : 2}, {"dataDir", world->dir.string()}};
  if (passphrase) args["passphrase"] = "bench";
  side.call("store_unlock", args);  // the first vault unlock also creates the key
  for (auto _ : state) side.call("store_unlock", args);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        seconds_[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
      }
    }
  }
  void PrintSummary() const {
    std::printf("\n%-32s %12s %12s %8s\n", "work", "encrypted ms", "plain ms", "ratio");
    for (const auto& [name, secs] : seconds_) {
      const auto slash = name.rfind("/encrypted");
      if (slash == std::string::npos) continue;
      std::string base = name.substr(0, slash);
      std::string rest = name.substr(slash + 10);
      auto plain = seconds_.find(base + "/plain" + rest);
      if (plain == seconds_.end()) continue;
      std::printf("%-32s %12.2f %12.2f %8.2f\n", (base + rest).c_str(), secs * 1e3, plain->second * 1e3,
                  secs / plain->second);
    }
    for (const auto& [name, secs] : seconds_) {
      if (name.rfind("unlock/", 0) == 0) std::printf("%-32s %12.2f ms\n", name.c_str(), secs * 1e3);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace merova

int main(int argc, char** argv) {
  using namespace merova;
  benchmark::Initialize(&argc, argv);
  std::fprintf(stderr, "seeding %d rows into each database...\n", kQueryRows);
  World w;
  world = &w;
  for (bool enc : {true, false}) {
    const std::string side = enc ? "/encrypted" : "/plain";
    for (int rows : {10000, 100000}) {
      benchmark::RegisterBenchmark(("bulk_upsert" + side + "/" + std::to_string(rows)).c_str(), BulkUpsert, enc, rows)
          ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rows >= 100000 ? 1 : 3);
    }
    const std::pair<const char*, Json> queries[] = {
        {"query_default_page", Json::object()},
        {"query_party", {{"partyIds", {17}}}},
        {"query_search", {{"search", "needle"}}},
    };
    for (const auto& [name, spec] : queries) {
      benchmark::RegisterBenchmark((std::string(name) + side).c_str(), Query, enc, spec)
          ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    }
  }
  benchmark::RegisterBenchmark("unlock/passphrase", Unlock, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
  // Vault mode only inside a private session (services.sh), never in a
  // user's own keyring, and only when the vault answers.
  if (std::getenv("MEROVA_TEST_ROOT") != nullptr && w.vault->read("com.merova.desktop", "db-key-tenant-2").ok()) {
    benchmark::RegisterBenchmark("unlock/vault", Unlock, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
  } else {
    std::fprintf(stderr, "no private Secret Service: vault-mode unlock not measured\n");
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
