/*
 * Tests run_update_check's outcomes, dialogs, logs and prompt-date file, and the commands that
 * expose it, using feeds served by FeedWorld. A check with a date string is automatic and a check
 * with nullopt is manual. Only automatic checks of ordinary releases read and write the prompt
 * file, so an ordinary release is offered at most once per date. A critical release is offered
 * every time and quitting is the only alternative. Most feeds point at an installer URL that is
 * never served, so an accepted offer always ends in the 404 failure path.
 */
#include "update/update_check.h"
#include "update/prompt_file.h"
#include "update/update_commands.h"
#include "update_fixture.h"

#include <gtest/gtest.h>

#include <future>

namespace merova {
namespace {

using test::FeedWorld;
using test::RecordingEnvironment;
using test::settings_for;
namespace fs = std::filesystem;

constexpr const char* kToday = "2026-12-16";

// Serves the JSON body under feeds/ and returns its URL.
std::string feed(const std::string& name, const Json& body) {
  return FeedWorld::get().serve("feeds/" + name, body.dump());
}

// An ordinary (or critical) release whose installer URL answers 404.
std::string unreachable_release(const std::string& name, const Json& critical = nullptr) {
  // The installer URL is never served, so any install attempt fails with 404. The signature is
  // never checked because the download fails first. "critical" is added only when it is not null,
  // so a test can pass non-boolean values.
  auto& world = FeedWorld::get();
  Json body = {{"version", "0.2.0"},
               {"platforms", {{"linux-x86_64", {{"url", world.url("installers/none")}, {"signature", "c2ln"}}}}}};
  if (!critical.is_null()) body["critical"] = critical;
  return feed(name, body);
}

std::vector<std::string> titles(const RecordingEnvironment& rec) {
  std::vector<std::string> out;
  for (const auto& d : rec.dialogs.shown()) out.push_back(d.title);
  return out;
}

fs::path prompt_file(const RecordingEnvironment& rec) { return rec.data_dir / kPromptFileName; }

TEST(UpdateCheck, ManualChecksAlwaysReportAndAutomaticOnesStaySilent) {
  // A feed with top-level url and signature, at the version already running, so the check finds
  // nothing newer.
  const std::string up_to_date = feed("same.json", {{"version", "0.1.2"}, {"url", "u"}, {"signature", "s"}});
  const std::string broken = FeedWorld::get().url("status/503");
  struct Case {
    const char* name;
    std::string url;
    std::string outcome;
    DialogRequest dialog;
    std::string log;
  };
  // The http URL is rejected when the updater is set up, before any request is made. That gives
  // the "unavailable" outcome, which differs from a failed fetch.
  const Case cases[] = {
      {"up to date",
       up_to_date,
       "up-to-date",
       {DialogKind::Info, "You're up to date", "Merova ERP v0.1.2 is the latest version.", "", ""},
       ""},
      {"feed fails",
       broken,
       "check-failed",
       {DialogKind::Error, "Update check failed",
        "Couldn't check for updates: Could not fetch a valid release JSON from the remote", "", ""},
       "[update] check failed: Could not fetch a valid release JSON from the remote"},
      {"cannot set up",
       "http://127.0.0.1:9/latest.json",
       "unavailable",
       {DialogKind::Error, "Update check unavailable", "Updates aren't available for this installation.", "", ""},
       "[update] updater unavailable: The configured updater endpoint must use a secure protocol like `https`."},
  };
  // Each case runs once manually and once automatically. Only the manual run shows a dialog, but
  // both runs log the same line, and neither run writes the prompt file.
  for (const auto& c : cases) {
    for (bool manual : {true, false}) {
      RecordingEnvironment rec(settings_for(c.url));
      const auto today = manual ? std::nullopt : std::optional<std::string>(kToday);
      EXPECT_EQ(run_update_check(rec.env, today), c.outcome) << c.name;
      const auto shown = rec.dialogs.shown();
      if (manual) {
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].kind, c.dialog.kind) << c.name;
        EXPECT_EQ(shown[0].title, c.dialog.title) << c.name;
        EXPECT_EQ(shown[0].message, c.dialog.message) << c.name;
        EXPECT_EQ(shown[0].accept_label, "") << c.name << ": a single OK button";
      } else {
        EXPECT_TRUE(shown.empty()) << c.name;
      }
      EXPECT_EQ(rec.logs(), c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log}) << c.name;
      EXPECT_FALSE(fs::exists(prompt_file(rec))) << c.name;
    }
  }
}

// The stored date is compared with today after trimming blanks, including Unicode ones. An extra
// character or an invalid UTF-8 byte makes it differ. With an empty today, an empty or blank file
// counts as a match, but a missing file does not.
TEST(UpdateCheck, AsksAboutAnOrdinaryReleaseAtMostOncePerDate) {
  const std::string url = unreachable_release("ordinary.json");
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file
    std::string today;
    bool asked;
  };
  const Case cases[] = {
      {"today", "2026-12-16", kToday, false},
      {"today with a line end", "2026-12-16\r\n", kToday, false},
      {"today with blanks", " \t2026-12-16 \n", kToday, false},
      {"today with Unicode blanks", "\u00a0\u30002026-12-16\u2029", kToday, false},
      {"yesterday", "2026-12-15", kToday, true},
      {"today in other case", "2026-12-16X", kToday, true},
      {"missing", std::nullopt, kToday, true},
      {"not UTF-8", "2026-12-16\xff", kToday, true},
      {"empty today, empty file", "", "", false},
      {"empty today, blank file", " \n", "", false},
      {"empty today, no file", std::nullopt, "", true},
  };
  for (const auto& c : cases) {
    // {false} declines the offer, so the check ends as "declined" without installing.
    RecordingEnvironment rec(settings_for(url), {false});
    if (c.file) test::write_text(prompt_file(rec), *c.file);
    const std::string before = test::read_text(prompt_file(rec));

    const auto first = run_update_check(rec.env, c.today);
    if (!c.asked) {
      EXPECT_EQ(first, "skipped-prompted-today") << c.name;
      EXPECT_TRUE(rec.dialogs.shown().empty()) << c.name;
      EXPECT_EQ(test::read_text(prompt_file(rec)), before) << c.name << ": file unchanged";
      continue;
    }
    EXPECT_EQ(first, "declined") << c.name;
    ASSERT_EQ(rec.dialogs.shown().size(), 1u) << c.name;
    const auto prompt = rec.dialogs.shown()[0];
    EXPECT_EQ(prompt.kind, DialogKind::Info);
    EXPECT_EQ(prompt.title, "Update available");
    EXPECT_EQ(prompt.message, "Version 0.2.0 is available.\n\nUpdate now? The app will restart.");
    EXPECT_EQ(prompt.accept_label, "Update now");
    EXPECT_EQ(prompt.reject_label, "Later");
    // After asking, the file holds exactly today's string, with no line end, so the second check
    // on the same date is skipped.
    EXPECT_EQ(test::read_text(prompt_file(rec)), c.today) << c.name;
    EXPECT_EQ(run_update_check(rec.env, c.today), "skipped-prompted-today") << c.name << ": second check";
    EXPECT_EQ(rec.dialogs.shown().size(), 1u) << c.name;
  }
}

TEST(UpdateCheck, PromptFileIsWrittenBeforeThePromptAndManualChecksNeverTouchIt) {
  const std::string url = unreachable_release("before.json");
  RecordingEnvironment rec(settings_for(url));
  std::string seen_while_asking = "<none>";
  // Reads the prompt file while the dialog is showing and then declines. This proves that the date
  // is stored before the user answers.
  struct Peek : Dialogs {
    fs::path file;
    std::string* seen;
    // Runs in place of the real dialog, so the read happens at the moment the prompt is shown.
    bool show(const DialogRequest&) override {
      *seen = test::read_text(file);
      return false;
    }
  } peek;
  peek.file = prompt_file(rec);
  peek.seen = &seen_while_asking;
  rec.env.dialogs = &peek;
  EXPECT_EQ(run_update_check(rec.env, std::string(kToday)), "declined");
  EXPECT_EQ(seen_while_asking, kToday);

  // Manual: asks even though the file says today, and leaves it alone.
  test::write_text(prompt_file(rec), "2026-01-01");
  // Puts the recording dialogs back, so titles() sees the manual prompt.
  rec.env.dialogs = &rec.dialogs;
  EXPECT_EQ(run_update_check(rec.env, std::nullopt), "declined");
  EXPECT_EQ(titles(rec), std::vector<std::string>{"Update available"});
  EXPECT_EQ(test::read_text(prompt_file(rec)), "2026-01-01");

  // No application data directory: asked, nothing written.
  RecordingEnvironment homeless(settings_for(url));
  // An empty data directory means there is nowhere to store the date, but the offer is still made.
  homeless.env.app_data_dir = [] { return fs::path(); };
  EXPECT_EQ(run_update_check(homeless.env, std::string(kToday)), "declined");
  EXPECT_EQ(homeless.dialogs.shown().size(), 1u);
}

TEST(UpdateCheck, OnlyTheLiteralTrueMakesAReleaseRequired) {
  struct Case {
    const char* name;
    Json critical;
    bool required;
  };
  // Only the JSON boolean true counts. The string "true" and the number 1 are treated like false.
  const Case cases[] = {{"true", true, true}, {"text-true", "true", false}, {"one", 1, false}, {"false", false, false}};
  for (const auto& c : cases) {
    const std::string url = unreachable_release(std::string("critical-") + c.name + ".json", c.critical);
    RecordingEnvironment rec(settings_for(url), {false, false});
    // Because today is already stored, an ordinary release is skipped, and only a required one
    // gets past the once-per-date rule.
    test::write_text(prompt_file(rec), kToday);  // already asked today
    const auto result = run_update_check(rec.env, std::string(kToday));
    if (!c.required) {
      EXPECT_EQ(result, "skipped-prompted-today") << c.name;
      continue;
    }
    EXPECT_EQ(result, "forced-declined-exit") << c.name;
    ASSERT_EQ(rec.dialogs.shown().size(), 1u);
    const auto prompt = rec.dialogs.shown()[0];
    EXPECT_EQ(prompt.kind, DialogKind::Warning);
    EXPECT_EQ(prompt.title, "Update required");
    EXPECT_EQ(
        prompt.message,
        "A required update (v0.2.0) must be installed to keep using Merova ERP.\n\nThe app will update and restart.");
    EXPECT_EQ(prompt.accept_label, "Update now");
    EXPECT_EQ(prompt.reject_label, "Quit");
    // Choosing "Quit" requests an exit with status 0. It goes through exit_requests, not through
    // the install's end.
    EXPECT_EQ(rec.exit_requests, std::vector<int>{0});
    EXPECT_EQ(test::read_text(prompt_file(rec)), kToday);
    // Asked again on every check, the same day too.
    EXPECT_EQ(run_update_check(rec.env, std::string(kToday)), "forced-declined-exit");
    EXPECT_EQ(rec.dialogs.shown().size(), 2u);
  }
}

TEST(UpdateCheck, FailedInstallIsShownAndTheOldVersionKeepsRunning) {
  for (bool critical : {false, true}) {
    // Json() is null, so the ordinary feed carries no "critical" key.
    const std::string url =
        unreachable_release(critical ? "fail-critical.json" : "fail.json", critical ? Json(true) : Json());
    RecordingEnvironment rec(settings_for(url), {true});
    // The outcome names the attempt even though it fails. The failure then appears as a second
    // dialog and a log line, and the process neither exits nor ends.
    EXPECT_EQ(run_update_check(rec.env, std::nullopt), critical ? "forced-installing" : "installing");
    ASSERT_EQ(rec.dialogs.shown().size(), 2u);
    const auto failed = rec.dialogs.shown()[1];
    EXPECT_EQ(failed.kind, DialogKind::Error);
    EXPECT_EQ(failed.title, "Update failed");
    EXPECT_EQ(failed.message, "The update could not be installed: Download request failed with status: 404");
    EXPECT_EQ(rec.logs(),
              std::vector<std::string>{"[update] download/install failed: Download request failed with status: 404"});
    EXPECT_TRUE(rec.exit_requests.empty());
    EXPECT_TRUE(rec.ended_with.empty());
  }
}

TEST(UpdateCheck, InstallThatReturnsRestartsTheApplication) {
  // An installer that returns at once. The recording environment does not really end the process,
  // so the check goes on to restart.
  const std::string stub = "#!/bin/sh\nexit 0\n";
  auto& world = FeedWorld::get();
  const std::string installer = world.serve("installers/restart.sh", stub);
  const std::string url =
      feed("restart.json", {{"version", "0.3.0"}, {"url", installer}, {"signature", world.sign(stub)}});
  RecordingEnvironment rec(settings_for(url), {true});
  EXPECT_EQ(run_update_check(rec.env, std::string(kToday)), "installing");
  EXPECT_EQ(rec.ended_with, std::vector<int>{0});  // the install tried to end the process
  EXPECT_EQ(rec.logs(), std::vector<std::string>{"[update] installed 0.3.0; relaunching"});
  EXPECT_EQ(rec.restarts, 1);
}

// Dispatches and waits for the asynchronous reply.
Outcome call(const Dispatcher& dispatcher, const std::string& name, const Json& args) {
  // dispatch replies on a worker thread. get() blocks until the callback has set the value, so the
  // reference capture of reply stays valid.
  std::promise<Outcome> reply;
  auto answer = reply.get_future();
  EXPECT_TRUE(dispatcher.dispatch(name, args, [&](Outcome o) { reply.set_value(std::move(o)); }));
  return answer.get();
}

// Both commands answer with the outcome string. maybe_check_update requires a "today" argument and
// fails without one. Only the manual command shows a dialog.
TEST(UpdateCommands, AnswerTheOutcomeAndTheMenuStartsIndependentChecks) {
  const std::string url = feed("commands.json", {{"version", "0.1.2"}, {"url", "u"}, {"signature", "s"}});
  RecordingEnvironment rec(settings_for(url));
  WorkerPool pool;
  Dispatcher dispatcher(pool);
  ASSERT_TRUE(register_update_commands(dispatcher, rec.env));

  auto automatic = call(dispatcher, "maybe_check_update", {{"today", kToday}});
  ASSERT_TRUE(automatic.ok());
  EXPECT_EQ(automatic->value(), "up-to-date");
  EXPECT_TRUE(rec.dialogs.shown().empty());
  auto missing = call(dispatcher, "maybe_check_update", Json::object());
  EXPECT_FALSE(missing.ok());
  auto manual = call(dispatcher, "check_update_now", Json::object());
  ASSERT_TRUE(manual.ok());
  EXPECT_EQ(manual->value(), "up-to-date");
  EXPECT_EQ(rec.dialogs.shown().size(), 1u);

  // Two menu choices in a row: two checks, two dialogs.
  auto start = manual_check_starter(pool, rec.env);
  // Two starts in a row must run two separate checks, so together with the earlier manual command
  // there are three dialogs.
  start();
  start();
  // The checks run on the pool, so the test waits until the third dialog appears.
  EXPECT_TRUE(rec.dialogs.wait_for(3));
  EXPECT_EQ(titles(rec), (std::vector<std::string>{"You're up to date", "You're up to date", "You're up to date"}));
}

}  // namespace
}  // namespace merova
