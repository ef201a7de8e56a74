/*
 * Tests the command dispatcher, which binds handlers to names from `command_table()`, decodes each
 * call's JSON arguments against the command's declared argument kinds, and answers every claimed
 * call through a reply callback. The fixture binds every table command to one recording handler,
 * so a test can read back what was decoded, and `call` captures the single reply of a synchronous
 * dispatch. Other tests bind their own handlers on a fresh `Dispatcher` to check several
 * behaviours: declining, exceptions, typed reads, and async commands running on the `WorkerPool`
 * while sync commands answer at once.
 */
#include "lib/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace merova {
namespace {

// Binds every command to a handler that records the decoded arguments.
class DispatcherTest : public ::testing::Test {
 protected:
  // Binds every table entry to the same handler. It counts its runs in `runs_` and answers
  // `{"ran": name, "args": snapshot}`, so any command can be dispatched without a handler of its
  // own. The `bind` result is dropped because every name comes from the table itself.
  DispatcherTest() {
    for (const auto& c : command_table()) {
      (void)dispatcher_.bind(c.name, [this, name = std::string(c.name)](const Args& a) -> Outcome {
        // An atomic counter, since handlers of async commands run on pool threads.
        ++runs_;
        return Json{{"ran", name}, {"args", snapshot(name, a)}};
      });
    }
  }

  static Json snapshot(const std::string& name, const Args& a) {
    Json out = Json::object();
    // The name always comes from `command_table()` through the constructor, so `find_command` is
    // dereferenced without a check.
    for (const auto& spec : find_command(name)->args) {
      switch (spec.kind) {
        case ArgKind::Integer:
          out[spec.name] = a.integer(spec.name);
          break;
        case ArgKind::Text:
          out[spec.name] = a.text(spec.name);
          break;
        case ArgKind::OptText:
          out[spec.name] = a.opt_text(spec.name) ? Json(*a.opt_text(spec.name)) : Json("<none>");
          break;
        case ArgKind::OptInteger:
          out[spec.name] = a.opt_integer(spec.name) ? Json(*a.opt_integer(spec.name)) : Json("<none>");
          break;
        case ArgKind::Bytes:
          out[spec.name] = a.bytes(spec.name);
          break;
        case ArgKind::OptTextList:
          out[spec.name] = a.opt_text_list(spec.name) ? Json(*a.opt_text_list(spec.name)) : Json("<none>");
          break;
        // Kinds without a case of their own, such as JSON payloads, record lists and query specs,
        // are read back as raw JSON.
        default:
          out[spec.name] = a.json(spec.name);
          break;
      }
    }
    return out;
  }

  // Dispatches synchronously; nullopt when declined.
  std::optional<Outcome> call(const std::string& name, const Json& args) {
    // Holds the reply if one arrives. `replies` counts the calls so that a second reply, or none
    // at all, fails the test.
    std::optional<Outcome> result;
    int replies = 0;
    // The lambda captures locals by reference, so this helper only suits commands that reply
    // before `dispatch` returns.
    const bool claimed = dispatcher_.dispatch(name, args, [&](Outcome o) {
      ++replies;
      result.emplace(std::move(o));
    });
    // A declined name must produce no reply at all, so the reply count is not checked on this
    // path.
    if (!claimed) return std::nullopt;
    EXPECT_EQ(replies, 1);
    return result;
  }

  // `pool_` is declared before `dispatcher_`, so it is built first and outlives the dispatcher
  // that is constructed from it.
  WorkerPool pool_;
  Dispatcher dispatcher_{pool_};
  std::atomic<int> runs_{0};
};

struct ErrorCase {
  const char* command;
  const char* args;
  const char* error;
};

// Every error has the form "invalid args `<key>` for command `<cmd>`: <detail>". The cases cover
// these failures: a missing key, a string where an integer is expected, a float (1.5, and 1e30
// printed as 1e+30), 2^63 which overflows i64, null for a required string, bytes outside 0..255, a
// string where a byte sequence is expected, and bad members inside records, deletions, specs and
// lists.
TEST_F(DispatcherTest, ArgumentErrorsNameTheKeyAndCommand) {
  const ErrorCase cases[] = {
      {"store_get", R"({"tenantId":1,"id":"7"})",
       "invalid args `resource` for command `store_get`: command store_get missing required key resource"},
      {"store_get", R"({"tenantId":1,"resource":"r","id":"7"})",
       "invalid args `id` for command `store_get`: invalid type: string \"7\", expected i64"},
      {"store_get", R"({"tenantId":1.5,"resource":"r","id":1})",
       "invalid args `tenantId` for command `store_get`: invalid type: floating point `1.5`, expected i64"},
      {"store_get", R"({"tenantId":9223372036854775808,"resource":"r","id":1})",
       "invalid args `tenantId` for command `store_get`: invalid value: integer `9223372036854775808`, expected i64"},
      {"store_get", R"({"tenantId":1e30,"resource":"r","id":1})",
       "invalid args `tenantId` for command `store_get`: invalid type: floating point `1e+30`, expected i64"},
      {"store_get", R"({"tenantId":1,"resource":null,"id":1})",
       "invalid args `resource` for command `store_get`: invalid type: null, expected a string"},
      {"printer_print_raw", R"({"printer":"P","data":[1,256]})",
       "invalid args `data` for command `printer_print_raw`: invalid value: integer `256`, expected u8"},
      {"printer_print_raw", R"({"printer":"P","data":[-1]})",
       "invalid args `data` for command `printer_print_raw`: invalid value: integer `-1`, expected u8"},
      {"printer_print_raw", R"({"printer":"P","data":"AAE="})",
       "invalid args `data` for command `printer_print_raw`: invalid type: string \"AAE=\", expected a sequence"},
      {"sale_enqueue", R"({"tenantId":1,"localId":"a","idempotencyKey":"k"})",
       "invalid args `payload` for command `sale_enqueue`: command sale_enqueue missing required key payload"},
      {"store_bulk_upsert", R"({"tenantId":1,"resource":"r","rows":[{"id":1,"record":{}}]})",
       "invalid args `rows` for command `store_bulk_upsert`: missing field `updatedAt`"},
      {"store_bulk_upsert",
       R"({"tenantId":1,"resource":"r","rows":[{"id":1,"updatedAt":"t","record":1,"amount":"9"}]})",
       "invalid args `rows` for command `store_bulk_upsert`: invalid type: string \"9\", expected f64"},
      {"store_apply_deletions", R"({"tenantId":1,"resource":"r","deletions":[{"id":1,"hard":"yes"}]})",
       "invalid args `deletions` for command `store_apply_deletions`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"store_query", R"({"tenantId":1,"resource":"r","spec":{"partyIds":[1,"2"]}})",
       "invalid args `spec` for command `store_query`: invalid type: string \"2\", expected i64"},
      {"store_query", R"({"tenantId":1,"resource":"r","spec":[]})",
       "invalid args `spec` for command `store_query`: invalid type: sequence, expected struct QuerySpec"},
      {"sale_list", R"({"tenantId":1,"statuses":["pending",3]})",
       "invalid args `statuses` for command `sale_list`: invalid type: integer `3`, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    // `call` returns nullopt only when the name is declined. Every case here names a table
    // command, so a value is required.
    auto out = call(c.command, Json::parse(c.args));
    ASSERT_TRUE(out.has_value());
    ASSERT_FALSE(out->ok());
    EXPECT_EQ(out->error(), c.error);
  }
  // The handler counts every run, so this shows that decoding fails before any handler starts.
  EXPECT_EQ(runs_, 0) << "no command may run after an argument error";
}

// The JSON lists id before tenantId, yet tenantId is reported. The order is therefore the
// command's declaration order, not the order of members in the message.
TEST_F(DispatcherTest, DecodingStopsAtTheFirstBadArgumentInTableOrder) {
  // Both tenantId and id are bad; only the first declared one is reported.
  auto out = call("store_get", Json::parse(R"({"id":"x","tenantId":"y"})"));
  ASSERT_TRUE(out && !out->ok());
  // `rfind` with position 0 only matches at the start, so this is a prefix check.
  EXPECT_EQ(out->error().rfind("invalid args `tenantId` for command `store_get`: ", 0), 0u);
}

// The `decoded` column is the `snapshot` output, so these cases check the decoded values as well
// as acceptance.
TEST_F(DispatcherTest, AcceptedShapes) {
  struct Case {
    const char* command;
    const char* args;
    const char* decoded;
  };
  // Further rules shown here: `store_is_unlocked` declares no arguments, so a given tenantId
  // vanishes; -2^63 is the lowest accepted integer; unknown members inside a query spec pass
  // through as they are.
  const Case cases[] = {
      // Extra members are ignored.
      {"store_is_unlocked", R"({"tenantId":5})", R"({})"},
      // Optional arguments: absent and null are both "not given".
      {"store_unlock", R"({"tenantId":7})", R"({"tenantId":7,"passphrase":"<none>","dataDir":"<none>"})"},
      {"store_unlock", R"({"tenantId":7,"passphrase":null})",
       R"({"tenantId":7,"passphrase":"<none>","dataDir":"<none>"})"},
      {"store_unlock", R"({"tenantId":-9223372036854775808,"dataDir":""})",
       R"({"tenantId":-9223372036854775808,"passphrase":"<none>","dataDir":""})"},
      // A JSON value may be null; empty byte sequences are fine.
      {"sale_update", R"({"tenantId":1,"localId":"","payload":null})", R"({"tenantId":1,"localId":"","payload":null})"},
      {"save_download", R"({"name":"a.csv","data":[]})", R"({"name":"a.csv","data":[]})"},
      {"printer_print_raw", R"({"printer":"P","data":[0,27,255]})", R"({"printer":"P","data":[0,27,255]})"},
      // Optional record members may be null.
      {"store_bulk_upsert",
       R"({"tenantId":1,"resource":"r","rows":[{"id":1,"updatedAt":"t","record":null,"docDate":null,"amount":2}]})",
       R"({"tenantId":1,"resource":"r","rows":[{"id":1,"updatedAt":"t","record":null,"docDate":null,"amount":2}]})"},
      {"store_query", R"({"tenantId":1,"resource":"r","spec":{"page":null,"extra":true}})",
       R"({"tenantId":1,"resource":"r","spec":{"page":null,"extra":true}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    auto out = call(c.command, Json::parse(c.args));
    ASSERT_TRUE(out.has_value());
    ASSERT_TRUE(out->ok()) << out->error();
    // Compares only the "args" part of the echo; "ran" is not checked.
    EXPECT_EQ((*out)->value()["args"], Json::parse(c.decoded));
  }
}

// Matching is case-sensitive with no trimming, and a name outside the table is declined.
// `not_found` keeps the requested name exactly as written.
TEST_F(DispatcherTest, NamesMatchExactly) {
  for (const char* name : {"Store_is_unlocked", "store_is_unlocked ", "", "store-lock", "eval"}) {
    EXPECT_FALSE(call(name, Json::object()).has_value()) << name;
  }
  EXPECT_EQ(Dispatcher::not_found("STORE_LOCK"), "Command STORE_LOCK not found");
}

// A fresh dispatcher with nothing bound declines even table names, and `bind` refuses a name the
// table lacks. The table size is pinned at 29 entries.
TEST(DispatcherBinding, UnboundCommandsAreDeclinedAndUnknownNamesCannotBeBound) {
  WorkerPool pool;
  Dispatcher d(pool);
  EXPECT_FALSE(d.bind("not_a_command", [](const Args&) -> Outcome { return Json(); }));
  EXPECT_FALSE(d.dispatch("store_lock", Json::object(), [](Outcome) {}));
  EXPECT_EQ(command_table().size(), 29u);
}

// A handler exception becomes a failed outcome whose error is the exception's `what()` text,
// delivered exactly once.
TEST(DispatcherFailures, ThrowingCommandAnswersOnceWithItsText) {
  WorkerPool pool;
  Dispatcher d(pool);
  ASSERT_TRUE(d.bind("store_lock", [](const Args&) -> Outcome { throw std::runtime_error("disk on fire"); }));
  int replies = 0;
  std::string text;
  EXPECT_TRUE(d.dispatch("store_lock", Json::object(), [&](Outcome o) {
    ++replies;
    text = o.error();
  }));
  EXPECT_EQ(replies, 1);
  EXPECT_EQ(text, "disk on fire");
}

TEST(DispatcherAsync, WaitingAsyncCommandDoesNotBlockSyncCommands) {
  WorkerPool pool;
  Dispatcher d(pool);
  std::promise<void> release;
  auto released = release.get_future().share();
  // The `shared_future` is captured by value, so every copy of the handler waits on the same
  // promise.
  ASSERT_TRUE(d.bind("check_update_now", [released](const Args&) -> Outcome {
    released.wait();  // like a user sitting in an update dialog
    return Json("UpToDate");
  }));
  ASSERT_TRUE(d.bind("maybe_check_update", [](const Args& a) -> Outcome { return Json(a.text("today")); }));
  ASSERT_TRUE(d.bind("store_is_unlocked", [](const Args&) -> Outcome { return Json(false); }));

  std::promise<Outcome> async_answer;
  ASSERT_TRUE(d.dispatch("check_update_now", Json::object(), [&](Outcome o) { async_answer.set_value(std::move(o)); }));

  // Argument decoding of an async command happens on the pool too, and its
  // error still arrives exactly once.
  std::promise<Outcome> bad_answer;
  // The missing "today" argument is only reported through the pool, so the test blocks on the
  // future instead of checking straight after `dispatch`.
  ASSERT_TRUE(d.dispatch("maybe_check_update", Json::object(), [&](Outcome o) { bad_answer.set_value(std::move(o)); }));
  auto bad = bad_answer.get_future().get();
  EXPECT_EQ(
      bad.error(),
      "invalid args `today` for command `maybe_check_update`: command maybe_check_update missing required key today");

  bool sync_answered = false;
  // `sync_answered` is a plain bool read at once, so `store_is_unlocked` must reply before
  // `dispatch` returns, even while `check_update_now` is still blocked.
  ASSERT_TRUE(d.dispatch("store_is_unlocked", Json::object(), [&](Outcome o) { sync_answered = o.ok(); }));
  EXPECT_TRUE(sync_answered);

  auto pending = async_answer.get_future();
  // A zero wait confirms that the async reply has not arrived while its handler is still blocked.
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  // Releasing the promise lets the handler return "UpToDate", which `pending.get()` then receives.
  release.set_value();
  EXPECT_EQ(pending.get()->value(), "UpToDate");
}

}  // namespace
}  // namespace merova

namespace merova {
namespace {

// The byte values are built in code as signed 64-bit integers, not parsed from text. The bounds 0
// and 255 must still decode as u8.
TEST(DispatcherBytes, SignedNonNegativeValuesBuiltInCodeDecode) {
  WorkerPool pool;
  Dispatcher d(pool);
  std::vector<std::uint8_t> seen;
  ASSERT_TRUE(d.bind("preview_pdf", [&](const Args& a) -> Outcome {
    seen = a.bytes("data");
    return Json();
  }));
  Json args;
  args["data"] = Json::array({std::int64_t{0}, std::int64_t{255}});
  ASSERT_TRUE(d.dispatch("preview_pdf", args, [](Outcome o) { EXPECT_TRUE(o.ok()); }));
  // `seen` is compared right after `dispatch`, so `preview_pdf` has already run by then.
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{0, 255}));
}

}  // namespace
}  // namespace merova

namespace merova {
namespace {

// Test builds check each read against the declaration, before any command
// work (such as taking the store lock) could start.
TEST(DispatcherArgReads, ReadingAnUndeclaredNameOrKindFailsThatCall) {
  WorkerPool pool;
  Dispatcher d(pool);
  // `store_get` declares tenantId as an integer, so reading it as text breaks the declaration.
  ASSERT_TRUE(d.bind("store_get", [](const Args& a) -> Outcome { return Json(a.text("tenantId")); }));
  // `store_lock` does not declare tenantId, so even an integer read of it is refused.
  ASSERT_TRUE(d.bind("store_lock", [](const Args& a) -> Outcome { return Json(a.integer("tenantId")); }));
  const std::pair<const char*, const char*> cases[] = {
      {"store_get", "command store_get reads argument `tenantId` as another kind than it declares"},
      {"store_lock", "command store_lock reads argument `tenantId`, which it does not declare"},
  };
  for (const auto& [command, error] : cases) {
    std::string text;
    // Both commands get the same argument object. "ok" would show that a read was let through.
    ASSERT_TRUE(d.dispatch(command, Json{{"tenantId", 1}, {"resource", "r"}, {"id", 2}},
                           [&](Outcome o) { text = o.ok() ? "ok" : o.error(); }));
    EXPECT_EQ(text, error);
  }
}

}  // namespace
}  // namespace merova
