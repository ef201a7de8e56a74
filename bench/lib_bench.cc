// Asset lookup + decompression, and dispatcher overhead per call against a
// bare JSON parse + serialise of the same arguments.
#include "lib/config.h"
#include "lib/dispatcher.h"
#include "lib/serve.h"

#include <benchmark/benchmark.h>

namespace merova {
namespace {

// Serves "/" through the app asset table on each iteration, covering both lookup and
// decompression.
void BM_ServeIndex(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(serve_request(app_assets(), "/"));
}
BENCHMARK(BM_ServeIndex);

void BM_ServeLargestAsset(benchmark::State& state) {
  // front() needs a table with at least one entry; on equal sizes the first entry found is kept.
  const AssetTable& t = app_assets();
  const AssetEntry* largest = &t.entries.front();
  for (const auto& e : t.entries) {
    if (e.size > largest->size) largest = &e;
  }
  state.SetLabel(largest->path);
  for (auto _ : state) benchmark::DoNotOptimize(serve_request(t, largest->path));
  // Throughput is iterations times the asset's size; for example, 1000 iterations of a
  // 2,000,000-byte asset report 2,000,000,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * largest->size);
}
BENCHMARK(BM_ServeLargestAsset);

void BM_LookupOnly(benchmark::State& state) {
  // Measures the table lookup alone, with no serving or decompression.
  for (auto _ : state) benchmark::DoNotOptimize(app_assets().find("/index.html"));
}
BENCHMARK(BM_LookupOnly);

const char* kArgs = R"({"tenantId":42,"resource":"sales/invoices","id":1234})";

// Baseline: what any bridge must do anyway, parse the call and serialise a result.
void BM_BareJsonRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    Json args = Json::parse(kArgs);
    // Only the id is serialised, so this matches the output of the store_get handler below.
    benchmark::DoNotOptimize(Json(args["id"]).dump());
  }
}
BENCHMARK(BM_BareJsonRoundTrip);

void BM_DispatchTrivialCommand(benchmark::State& state) {
  WorkerPool pool;
  Dispatcher d(pool);
  (void)d.bind("store_get", [](const Args& a) -> Outcome { return Json(a.integer("id")); });
  for (auto _ : state) {
    Json args = Json::parse(kArgs);
    std::string out;
    d.dispatch("store_get", args, [&](Outcome o) { out = o->value().dump(); });
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_DispatchTrivialCommand);

}  // namespace
}  // namespace merova

int main(int argc, char** argv) {
  // The configuration is built before any benchmark runs, and a failure exits with status 1.
  if (!merova::materialise_config().ok()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
