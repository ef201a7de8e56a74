// The GTK shell in this process with a real WebKit page, under the test
// display: the call channel across threads, host events, worker dialogs and
// the menu bar.
#include "platform/shell.h"
#include "x_display.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace merova {

// Asset table handed to every shell the fixture makes.
const AssetTable& shell_test_assets();

namespace {

using namespace std::chrono_literals;
using testing::eventually;

// Each test gets a new shell with its own data folder. A test that runs the loop does so through
// run_bounded, and TearDown stops that watchdog before the shell is destroyed, so the watchdog
// never posts to a shell that is gone.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without an X display the shell cannot open windows, so the test is skipped rather than
    // failed.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run under scripts/test-session.sh";
    // The process id in the folder name keeps test processes that run side by side from sharing a
    // data folder.
    data_ = std::filesystem::temp_directory_path() / ("merova-shell-test-" + std::to_string(getpid()));
    auto made = make_gtk_shell({.assets = &shell_test_assets(), .data_dir = data_});
    ASSERT_TRUE(made.ok()) << made.error();
    shell_ = std::move(*made);
  }
  void TearDown() override {
    // The watchdog exists only if run_bounded ran; setting done_ first makes its loop end within
    // one 100 ms sleep.
    if (watchdog_.joinable()) {
      done_ = true;
      watchdog_.join();
    }
    // The shell is destroyed before its data folder is removed.
    shell_.reset();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during TearDown.
    std::filesystem::remove_all(data_, ec);
  }

  WindowSpec main_window(bool with_menu = false) {
    return {.label = "main", .title = "Shell Test", .path = "/", .width = 640, .height = 480, .with_menu = with_menu};
  }

  // Runs the loop, ending it after a generous bound if a test hangs.
  int run_bounded() {
    // 600 sleeps of 100 ms bound a hung test at about 60 s, and the watchdog hands quit to the
    // loop through post instead of calling it on its own thread.
    watchdog_ = std::thread([this] {
      for (int i = 0; i < 600 && !done_; ++i) std::this_thread::sleep_for(100ms);
      if (!done_) shell_->post([this] { shell_->quit(); });
    });
    const int status = shell_->run();
    // Stops the watchdog early when the test ends the loop by itself.
    done_ = true;
    return status;
  }

  std::filesystem::path data_;
  std::unique_ptr<Shell> shell_;
  std::thread watchdog_;
  std::atomic<bool> done_{false};
};

TEST_F(ShellTest, CallsAnswerFromAnyThreadAndEventsReachThePage) {
  std::mutex mu;
  std::map<std::string, Json> seen;
  std::vector<std::jthread> workers;
  auto record = [&](std::string_view name, const Json& args) {
    std::lock_guard lock(mu);
    seen[std::string(name)] = args;
    // The loop ends only once all three answers have arrived, in whatever order they come.
    if (seen.contains("pong") && seen.contains("slow-answered") && seen.contains("declined")) shell_->quit();
  };
  shell_->prepare_call_channel([&](std::string_view name, const Json& args, Reply reply) {
    // Returning false declines the command, and the page then gets the error "Command
    // declined-command not found", which it reports back as "declined".
    if (name == "declined-command") return false;
    if (name == "slow") {
      // Answered later from another thread, like the asynchronous commands.
      workers.emplace_back([reply, n = args.value("n", 0)] {
        std::this_thread::sleep_for(200ms);
        reply(Json(n * 21));
      });
      return true;
    }
    record(name, args);
    reply(Json(nullptr));
    if (name == "ready") {
      // Emits from a non-UI thread to show that events, like replies, can be sent from any thread;
      // the page answers by calling "pong" with the same payload.
      workers.emplace_back([this] { shell_->emit("ping", Json{{"n", 1}, {"text", "caf\xc3\xa9"}}); });
    }
    return true;
  });
  ASSERT_TRUE(shell_->create_window(main_window()).ok());
  EXPECT_EQ(run_bounded(), 0);
  // Clearing the vector joins the jthreads, so no late reply runs while the results are checked.
  workers.clear();
  std::lock_guard lock(mu);
  EXPECT_EQ(seen["pong"], (Json{{"n", 1}, {"text", "caf\xc3\xa9"}}));
  EXPECT_EQ(seen["slow-answered"], (Json{{"value", 42}}));
  EXPECT_EQ(seen["declined"], (Json{{"error", "Command declined-command not found"}}));
  EXPECT_FALSE(seen.contains("unsubscribed-listener-ran"));
}

// A page can hand the channel any text; calls nested 200,000 levels are
// refused under their id and the channel goes on serving.
TEST_F(ShellTest, DeepCallsAreRefusedUnderTheirIdAndTheChannelGoesOn) {
  // Sends each text as the bridge object would and reports every answer.
  const std::string script = R"JS((() => {
    const deep = '['.repeat(200000) + ']'.repeat(200000);
    const texts = [
      '{"id":901,"kind":"invoke","cmd":"echo","args":{"a":' + deep + ',"b":1}}',
      '{"id":' + deep + ',"id":902,"kind":"invoke","cmd":"echo","args":{}}',
      '{"id":903,"kind":"invoke","cmd":"echo","args":{"n":3}}',
    ];
    const replies = {};
    window.addEventListener('merova:reply', (e) => {
      const m = JSON.parse(e.detail);
      if (m.id < 901) return;
      replies[m.id] = m;
      if (Object.keys(replies).length === texts.length) window.__MEROVA__.invoke('report', replies);
    });
    for (const text of texts) window.dispatchEvent(new CustomEvent('merova:call', { detail: text }));
  })();)JS";
  Json report;
  shell_->prepare_call_channel([&](std::string_view name, const Json& args, Reply reply) {
    // The script runs only after the page has reported "ready", so the bridge object it calls
    // exists by then.
    if (name == "ready") shell_->post([&] { EXPECT_TRUE(shell_->evaluate("main", script).ok()); });
    if (name == "report") {
      report = args;
      shell_->quit();
    }
    // echo answers with its own args, so call 903 gets {"n":3} back as its value.
    reply(name == "echo" ? args : Json(nullptr));
    return true;
  });
  ASSERT_TRUE(shell_->create_window(main_window()).ok());
  EXPECT_EQ(run_bounded(), 0);
  // Both deep calls are refused under their own ids: 901 is nested inside args, and 902 inside a
  // first "id" key that a later "id":902 follows.
  const auto refused = [](int id) {
    return Json{{"id", id}, {"ok", false}, {"error", "call is nested deeper than 64 levels"}};
  };
  EXPECT_EQ(report, (Json{{"901", refused(901)},
                          {"902", refused(902)},
                          {"903", {{"id", 903}, {"ok", true}, {"value", {{"n", 3}}}}}}));
}

TEST_F(ShellTest, WorkerDialogsWaitForTheUserWhileTheUiRuns) {
  struct Case {
    DialogRequest request;
    const char* key;
    bool accepted;
  };
  const Case cases[] = {
      {{DialogKind::Info, "Update", "Install version 0.2.0?", "Install", "Later"}, "Return", true},
      {{DialogKind::Warning, "Update", "Install version 0.2.0?", "Install", "Later"}, "Escape", false},
      {{DialogKind::Error, "", "The update failed.", "", ""}, "Return", true},
  };
  std::vector<bool> answers;
  std::atomic<int> ui_ticks{0};
  ASSERT_TRUE(shell_->create_window(main_window()).ok());
  std::jthread worker([&] {
    // Waiting for the main window first puts it in `before`, so only a dialog counts as a new
    // window.
    eventually([&] { return !testing::x_windows(getpid(), "Shell Test").empty(); });
    const std::set<std::string> before = testing::x_windows(getpid());
    for (const auto& c : cases) {
      std::jthread user([&] {
        const std::string box = testing::x_new_window(getpid(), before);
        // The UI thread keeps serving while the worker waits.
        const int ticks = ui_ticks;
        shell_->post([&] { ++ui_ticks; });
        eventually([&] { return ui_ticks > ticks; });
        // If no dialog appeared, no key is sent, and the bounded run ends the test.
        if (!box.empty()) testing::x_keys(box, c.key);
      });
      // show() blocks this worker until the user thread presses the key.
      answers.push_back(shell_->dialogs().show(c.request));
      user.join();
      // Waits for the dialog to close so that the next case does not pick up the old box as its
      // new window.
      eventually([&] { return testing::x_windows(getpid()) == before; });
    }
    shell_->post([this] { shell_->quit(); });
  });
  EXPECT_EQ(run_bounded(), 0);
  worker.join();
  ASSERT_EQ(answers.size(), std::size(cases));
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], cases[i].accepted) << cases[i].key;
  // After the loop has ended nobody can answer: refused at once.
  EXPECT_FALSE(shell_->dialogs().show({DialogKind::Info, "t", "late", "Yes", "No"}));
}

TEST_F(ShellTest, MenuBarCarriesShortcutsToOwnEntriesAndQuit) {
  std::vector<std::string> chosen;
  // The Own entry reports its id "menu-printer" when chosen, while the Quit and SelectAll roles
  // carry no id.
  shell_->set_menu({{"&File",
                     {{MenuRole::Own, "&Printer Settings\xe2\x80\xa6", "menu-printer", "Ctrl+Shift+K"},
                      {MenuRole::Separator, "", "", ""},
                      {MenuRole::Quit, "E&xit", "", "Ctrl+Q"}}},
                    {"Edit", {{MenuRole::SelectAll, "Select &All", "", "Ctrl+A"}}}},
                   AboutInfo{}, [&](const std::string& id) { chosen.push_back(id); });
  ASSERT_TRUE(shell_->create_window(main_window(true)).ok());
  std::jthread user([&] {
    std::set<std::string> windows;
    eventually([&] { return !(windows = testing::x_windows(getpid(), "Shell Test")).empty(); });
    // If the window never appeared, no keys are sent, and the watchdog ends the run.
    if (windows.empty()) return;
    const std::string window = *windows.begin();
    testing::x_keys(window, "ctrl+shift+k");
    testing::x_keys(window, "ctrl+shift+k");
    // Ctrl+Q reaches the Quit role, which ends the loop by itself, so run_bounded returns 0
    // without the test calling quit; the expected list then has only the two Own choices.
    testing::x_keys(window, "ctrl+q");
  });
  EXPECT_EQ(run_bounded(), 0);
  EXPECT_EQ(chosen, (std::vector<std::string>{"menu-printer", "menu-printer"}));
}

TEST_F(ShellTest, AboutEntryShowsTheAboutBox) {
  shell_->set_menu({{"Help", {{MenuRole::About, "About", "", "Ctrl+Shift+B"}}}},
                   AboutInfo{"0.1.2", "Vantrel Technologies", "Sales, purchase, inventory and POS for your business.",
                             "Copyright 2026 Vantrel Technologies", "https://www.example.com/", "example.com"},
                   nullptr);
  ASSERT_TRUE(shell_->create_window(main_window(true)).ok());
  bool shown = false;
  std::jthread user([&] {
    std::set<std::string> windows;
    eventually([&] { return !(windows = testing::x_windows(getpid(), "Shell Test")).empty(); });
    if (!windows.empty()) {
      testing::x_keys(*windows.begin(), "ctrl+shift+b");
      // The About box is the window that is new since the main window was seen.
      const std::string about = testing::x_new_window(getpid(), windows);
      shown = !about.empty();
      if (shown) testing::x_keys(about, "Escape");
      // Waits until only the main window is left, so quitting does not race with the closing box.
      eventually([&] { return testing::x_windows(getpid()) == windows; });
    }
    shell_->post([this] { shell_->quit(); });
  });
  EXPECT_EQ(run_bounded(), 0);
  user.join();
  EXPECT_TRUE(shown);
}

TEST_F(ShellTest, MenuWithABadShortcutFailsTheWindow) {
  shell_->set_menu({{"File", {{MenuRole::Own, "Go", "menu-go", "Ctrl+Banana"}}}}, AboutInfo{}, nullptr);
  auto created = shell_->create_window(main_window(true));
  // An unknown key name in a shortcut fails the window as a whole, with the menu text quoted in
  // the error, and no window named "main" is kept.
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error(), "invalid shortcut \"Ctrl+Banana\" for menu entry \"Go\"");
  EXPECT_FALSE(shell_->has_window("main"));
}

TEST(ExternalScheme, OnlyBrowserMailAndPhoneLinksAreHandedOver) {
  for (const char* yes : {"http://a", "https://a/b", "HTTPS://A", "mailto:x@y", "tel:+91"}) {
    EXPECT_TRUE(is_external_scheme(yes)) << yes;
  }
  for (const char* no :
       {"file:///etc/passwd", "javascript:alert(1)", "merova://localhost/", "ftp://a", "httpx://a", "", "https"}) {
    EXPECT_FALSE(is_external_scheme(no)) << no;
  }
}

}  // namespace
}  // namespace merova
