// Faults of the line front end, through the real merova-bridge: whatever
// the input, every call gets exactly one answer on a line of its own and
// the program keeps serving.
#include "bridge_process.h"
#include "lib/result.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace merova::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh home directory from mkdtemp, which is passed to run_bridge and removed in
// TearDown.
class BridgeFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/merova-bridge-faults-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // mkdtemp replaces the XXXXXX in place, so the array now holds the created directory's path.
    home_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(home_, ec);
  }

  // Every answer by id (as JSON text); fails the test on a line that is not
  // one whole answer.
  static std::map<std::string, Json> answers(const BridgeRun& run) {
    std::map<std::string, Json> by_id;
    for (const auto& line : run.lines) {
      // Parsing with exceptions off yields a discarded value on bad text, which then fails the
      // object check below instead of throwing.
      const Json answer = Json::parse(line, nullptr, false);
      // An answer must carry exactly one of ok and err; both or neither counts as malformed.
      EXPECT_TRUE(answer.is_object() && answer.contains("id") && (answer.contains("ok") != answer.contains("err")))
          << "not one answer: " << line.substr(0, 200);
      if (!answer.is_object() || !answer.contains("id")) continue;
      // Keys are the id's JSON text, so id 7 is keyed "7" and a null id is keyed "null".
      const std::string id = answer["id"].dump();
      EXPECT_FALSE(by_id.contains(id)) << "answered twice: " << id;
      by_id[id] = answer;
    }
    return by_id;
  }

  fs::path home_;
};

// Update checks answer from worker threads while the reader keeps reading;
// the feed on loopback is not listening.
TEST_F(BridgeFaults, EveryCallOfABurstIsAnsweredOnceOnALineOfItsOwn) {
  // Ids pick calls[id % 4], so ids 1, 2, 3 and 4 go to check_update_now, store_is_unlocked,
  // preview_pdf and maybe_check_update, 200 of each in 800 calls.
  const char* calls[] = {
      R"("cmd":"maybe_check_update","args":{"today":"2024-01-01"})",
      R"("cmd":"check_update_now")",
      R"("cmd":"store_is_unlocked")",
      R"("cmd":"preview_pdf","args":{"data":[256]})",
  };
  constexpr int kCalls = 800;
  std::string input;
  // All calls go into one input, one per line, and are written without waiting for any answer.
  for (int id = 1; id <= kCalls; ++id) input += "{\"id\":" + std::to_string(id) + "," + calls[id % 4] + "}\n";
  const BridgeRun run = run_bridge(input, home_);
  EXPECT_EQ(run.status, 0);
  const auto by_id = answers(run);
  // The line count must equal the call count, so interleaved or split writes from worker threads
  // would show up as extra or unparsable lines.
  EXPECT_EQ(run.lines.size(), static_cast<std::size_t>(kCalls));
  for (int id = 1; id <= kCalls; ++id) EXPECT_TRUE(by_id.contains(std::to_string(id))) << "no answer for " << id;
}

TEST_F(BridgeFaults, FaultyCallsAreAnsweredUnderTheirOwnIdAndServingGoesOn) {
  // Depths far past the 64-level limit, as arrays, as objects, at 200,000 levels and in id, args
  // or a later member, must each be refused with the same error while serving goes on.
  const std::string deep20k = std::string(20000, '[') + std::string(20000, ']');
  std::string deep_objects;
  for (int i = 0; i < 20000; ++i) deep_objects += R"({"a":)";
  deep_objects += "1" + std::string(20000, '}');
  const std::string deep200k = std::string(200000, '[') + std::string(200000, ']');
  struct Case {
    const char* name;
    std::string line;
    Json expected;                      // {"ok": ...} or {"err": ...}
    // This is set only when the answer cannot carry the case's own number, as when the id itself
    // is too deep to read.
    const char* answered_as = nullptr;  // the answer's id, when not the case's number
  };
  // Order matters: the first case unlocks the store and the last checks it is still unlocked, so a
  // stray store_lock, as from the NUL-byte line, would fail it.
  const Case cases[] = {
      {"unlock first, so a stray store_lock would show",
       R"({"id":1,"cmd":"store_unlock","args":{"tenantId":7,"passphrase":"pw","dataDir":")" +
           (home_ / "store").string() + R"("}})",
       {{"ok", nullptr}}},
      {"an undeclared member nested 20,000 levels",
       R"({"id":2,"cmd":"store_is_unlocked","args":{"extra":)" + deep20k + "}}",
       {{"err", "call is nested deeper than 64 levels"}}},
      {"arguments nested 200,000 levels",
       R"({"id":3,"cmd":"store_is_unlocked","args":)" + deep200k + "}",
       {{"err", "call is nested deeper than 64 levels"}}},
      {"objects nested 20,000 levels",
       R"({"id":4,"cmd":"store_is_unlocked","args":)" + deep_objects + "}",
       {{"err", "call is nested deeper than 64 levels"}}},
      {"a lone surrogate escape is read as U+FFFD",
       R"({"id":5,"cmd":"store_get","args":{"tenantId":7,"resource":"\ud83d","id":1}})",
       {{"ok", nullptr}}},
      {"a NUL byte ends nothing",
       std::string(R"({"id":6,"cmd":"store_lock"})") + '\0' + "garbage",
       {{"err", "call text holds a NUL byte"}}},
      {"the window command without its argument",
       R"({"id":7,"cmd":"open_preview_window"})",
       {{"err",
         "invalid args `path` for command `open_preview_window`: command open_preview_window missing required "
         "key path"}}},
      {"the window command without a window",
       R"({"id":8,"cmd":"open_preview_window","args":{"path":"/print"}})",
       {{"err", "open_preview_window needs the desktop window; merova-bridge has none."}}},
      {"an id nested 200,000 levels is answered without one",
       R"({"id":)" + deep200k + R"(,"cmd":"store_is_unlocked"})",
       {{"err", "call is nested deeper than 64 levels"}},
       "null"},
      {"a member after one nested 200,000 levels",
       R"({"id":10,"cmd":"store_is_unlocked","args":{"a":)" + deep200k + R"(,"b":1}})",
       {{"err", "call is nested deeper than 64 levels"}}},
      {"the id after a member nested 200,000 levels",
       R"({"cmd":"store_is_unlocked","args":)" + deep200k + R"(,"id":11})",
       {{"err", "call is nested deeper than 64 levels"}}},
      {"still unlocked and serving", R"({"id":12,"cmd":"store_is_unlocked"})", {{"ok", true}}},
  };
  std::string input;
  for (const auto& c : cases) input += c.line + "\n";
  const BridgeRun run = run_bridge(input, home_);
  EXPECT_EQ(run.status, 0);
  const auto by_id = answers(run);
  // There must be exactly one line per case: an error may not be split over lines or followed by a
  // second answer.
  EXPECT_EQ(run.lines.size(), std::size(cases));
  int id = 0;
  for (const auto& c : cases) {
    ++id;
    // Case n is looked up under id n unless answered_as names another key.
    const std::string key = c.answered_as != nullptr ? c.answered_as : std::to_string(id);
    ASSERT_TRUE(by_id.contains(key)) << c.name;
    Json got = by_id.at(key);
    // The id is removed so the rest must equal {"ok": ...} or {"err": ...} exactly, with no extra
    // members.
    got.erase("id");
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace merova::testing
