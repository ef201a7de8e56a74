// Stored records through the real merova-bridge: store_get answers with the
// record's text as the store wrote it, and a damaged record with its error,
// each on a reply line of its own that is valid JSON.
#include "bridge_process.h"
#include "doubles/memory_vault.h"
#include "store/store_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace merova::testing {
namespace {

// All records in these tests live under this one resource name.
constexpr const char* kResource = "pos/options";

class BridgeRecords : public ::testing::Test {
 protected:
  std::string data_dir() const { return (home_.path() / "store").string(); }

  // It uses id 0, which no record request uses.
  std::string unlock_line() const {
    return R"({"id":0,"cmd":"store_unlock","args":{"tenantId":7,"passphrase":"pw","dataDir":")" + data_dir() + "\"}}\n";
  }

  // The same number serves as the call's id and the record's id, so the answer for record 3
  // arrives under id 3.
  static std::string get_line(std::int64_t id) {
    return R"({"id":)" + std::to_string(id) + R"(,"cmd":"store_get","args":{"tenantId":7,"resource":")" + kResource +
           R"(","id":)" + std::to_string(id) + "}}\n";
  }

  // Each answer line by its id; every line must be one valid JSON answer.
  static std::map<std::int64_t, std::string> lines_by_id(const BridgeRun& run) {
    std::map<std::int64_t, std::string> by_id;
    for (const auto& line : run.lines) {
      const Json answer = Json::parse(line, nullptr, false);
      EXPECT_TRUE(answer.is_object() && answer.contains("id") && answer["id"].is_number_integer())
          << "not one answer: " << line.substr(0, 200);
      if (answer.is_object() && answer.contains("id") && answer["id"].is_number_integer()) {
        by_id[answer["id"].get<std::int64_t>()] = line;
      }
    }
    return by_id;
  }

  // Runs `work` on the store the bridge left behind, opened in this process.
  template <class Work>
  void with_store(Work work) {
    // A separate in-process store opens the same data directory with the same tenant and
    // passphrase; every caller runs it after run_bridge has returned.
    MemoryVault vault;
    StoreHarness store(vault);
    auto unlocked = store.call("store_unlock", {{"tenantId", 7}, {"passphrase", "pw"}, {"dataDir", data_dir()}});
    ASSERT_TRUE(unlocked.ok()) << unlocked.error();
    work(store);
  }

  TempDir home_;
};

// Record 1 spans non-ASCII text, each escape the writer emits, the uint64 maximum, the int64
// minimum, decimals and deep nesting; records 2 to 4 cover a top-level array, a string and null.
TEST_F(BridgeRecords, StoreGetAnswersWithTheRecordAsStored) {
  // Written as the store writes JSON (compact, escapes only where needed), so
  // the text sent is the text stored.
  const std::map<std::int64_t, std::string> records = {
      {1, R"({"name":"Čaj „zelený“ ☕ 𝄞 ١٢٣","say":"\"hi\" \\ / ok","ctl":"\n\r\t\b\f\u0001\u001f",)"
          R"("max":18446744073709551615,"min":-9223372036854775808,"price":"123.45","rate":12.5,"neg":-0.25,)"
          R"("nested":[[1,[2,[[],{}]]],{"a":[null,true,false],"b":{"c":{"d":[]}}}],"empty":""})"},
      {2, R"([{"id":1,"units":[{"id":1,"is_base":true}]},[],"x",0])"},
      {3, R"("only a text")"},
      {4, "null"},
  };
  // The rows are joined by commas into one array for a single bulk upsert.
  std::string rows;
  for (const auto& [id, text] : records) {
    rows += (rows.empty() ? "" : ",") +
            (R"({"id":)" + std::to_string(id) + R"(,"updatedAt":"2026-12-01","record":)" + text + "}");
  }
  // One input holds the unlock, the upsert under id 100, a get for each record, and then a get for
  // id 99, which has no row.
  std::string input = unlock_line() + R"({"id":100,"cmd":"store_bulk_upsert","args":{"tenantId":7,"resource":")" +
                      kResource + R"(","rows":[)" + rows + "]}}\n";
  for (const auto& [id, text] : records) input += get_line(id);
  input += get_line(99);

  const BridgeRun run = run_bridge(input, home_.path());
  EXPECT_EQ(run.status, 0);
  const auto by_id = lines_by_id(run);
  // The upsert answers with the number of rows written, 4 here.
  EXPECT_EQ(by_id.at(100), R"({"id":100,"ok":4})");
  for (const auto& [id, text] : records) {
    // The answer embeds the stored text byte for byte, e.g. record 4 gives {"id":4,"ok":null}.
    EXPECT_EQ(by_id.at(id), R"({"id":)" + std::to_string(id) + R"(,"ok":)" + text + "}") << "record " << id;
  }
  EXPECT_EQ(by_id.at(99), R"({"id":99,"ok":null})") << "no such row";

  with_store([&](StoreHarness& store) {
    for (const auto& [id, text] : records) {
      // The column must hold the same text that was sent, compared as a JSON string.
      EXPECT_EQ(store.scalar("SELECT record FROM records WHERE id = " + std::to_string(id)), Json(text))
          << "stored text of record " << id;
    }
  });
}

TEST_F(BridgeRecords, ADamagedRecordIsAnsweredWithItsErrorOnAValidLine) {
  constexpr const char* kDamaged = "A stored record is damaged: ";
  struct Case {
    const char* name;
    std::string stored;
    std::string expected;  // the whole answer line, or the start of its error text
  };
  // Five texts that are not one JSON value must be answered with the damaged-record error; the
  // last is valid apart from its line breaks and must come back compacted on one line.
  const std::vector<Case> cases = {
      {"cut short", R"({"items":[1,2)", kDamaged},
      {"ill-formed UTF-8", "{\"name\":\"caf\xFF\"}", kDamaged},
      {"text after the value", R"({"a":1} x)", kDamaged},
      {"nothing", "", kDamaged},
      {"a bare word", "undefined", kDamaged},
      {"line breaks between values are read and written on one line", "{\"a\":\n[1,\r\n2] }",
       R"({"id":6,"ok":{"a":[1,2]}})"},
  };
  // Stores placeholders first, then overwrites them with the damaged texts
  // (the store itself only writes valid JSON).
  std::string rows;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The placeholder rows hold record 0 and take ids 1 to 6, matching the case order.
    rows += (rows.empty() ? "" : ",") + (R"({"id":)" + std::to_string(i + 1) + R"(,"updatedAt":"u","record":0})");
  }
  BridgeRun run = run_bridge(unlock_line() +
                                 R"({"id":100,"cmd":"store_bulk_upsert","args":{"tenantId":7,)"
                                 R"("resource":")" +
                                 kResource + R"(","rows":[)" + rows + "]}}\n",
                             home_.path());
  // Without the six placeholder rows, the UPDATEs below would change nothing.
  ASSERT_EQ(lines_by_id(run).at(100), R"({"id":100,"ok":6})");
  with_store([&](StoreHarness& store) {
    // Writing through SQL directly lets the texts bypass the store's own JSON writing.
    auto written = store.state().with_open_store([&](sql::Db& db) -> Status {
      auto stmt = db.prepare("UPDATE records SET record = ? WHERE id = ?");
      if (!stmt) return fail(stmt.error());
      for (std::size_t i = 0; i < cases.size(); ++i) {
        // One prepared statement serves every case: bind, run, then reset before the next binding.
        if (auto st = stmt->bind_all({cases[i].stored, static_cast<std::int64_t>(i + 1)}); !st) return st;
        if (auto st = stmt->run(); !st) return st;
        if (auto st = stmt->reset(); !st) return st;
      }
      return ok_status();
    });
    ASSERT_TRUE(written.ok()) << written.error();
  });

  std::string input = unlock_line();
  for (std::size_t i = 0; i < cases.size(); ++i) input += get_line(static_cast<std::int64_t>(i + 1));
  input += R"({"id":200,"cmd":"store_is_unlocked"})"
           "\n";
  // A second run on the same home reads what the first run and the direct SQL left in the data
  // directory.
  run = run_bridge(input, home_.path());
  EXPECT_EQ(run.status, 0);
  const auto by_id = lines_by_id(run);
  // Six record answers plus the unlock and the final store_is_unlocked make eight lines, so a
  // damaged record may not add or break lines.
  EXPECT_EQ(run.lines.size(), cases.size() + 2);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const auto id = static_cast<std::int64_t>(i + 1);
    ASSERT_TRUE(by_id.contains(id)) << c.name;
    const std::string& line = by_id.at(id);
    // Cases whose expected value is a whole line are compared exactly; the others only need an err
    // text starting with the prefix.
    if (c.expected != kDamaged) {
      EXPECT_EQ(line, c.expected) << c.name;
      continue;
    }
    const Json answer = Json::parse(line, nullptr, false);
    ASSERT_TRUE(answer.is_object() && answer.contains("err")) << c.name << ": " << line;
    EXPECT_TRUE(answer["err"].get<std::string>().starts_with(kDamaged)) << c.name << ": " << line;
  }
  // After all the damaged reads, the bridge must still answer later calls normally.
  EXPECT_EQ(by_id.at(200), R"({"id":200,"ok":true})") << "the store still serves";
}

}  // namespace
}  // namespace merova::testing
