// The real merova-desktop with the real asset table, driven through
// WebKitWebDriver under the test display.
#include "desktop_harness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace merova::testing {
namespace {

using namespace std::chrono_literals;

// Each test gets a freshly started program with its own temporary data root, which is removed
// again when desktop_ is destroyed.
class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without an X display the tests are skipped, not failed. A failed assertion here stops the
    // test before its body runs and prints the harness's failure text.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run under scripts/test-session.sh";
    desktop_ = std::make_unique<Desktop>();
    ASSERT_TRUE(desktop_->started()) << desktop_->failure();
  }

  WebDriver& wd() { return desktop_->driver(); }

  // Calls a command from the current page: {ok, value} or {ok, error, type}.
  Json invoke(const std::string& cmd, const Json& args) {
    // arguments holds cmd, args and then the async callback. The rejection's typeof is returned so
    // tests can check that errors arrive as plain strings.
    return wd().execute_async(R"JS(
      const [cmd, args, done] = arguments;
      window.__MEROVA__.invoke(cmd, args).then(
        (value) => done({ ok: true, value }),
        (error) => done({ ok: false, error, type: typeof error }));
    )JS",
                              Json::array({cmd, args}));
  }

  // Returns the first window handle that differs from than, or an empty string when only one
  // window exists.
  std::string other_handle(const std::string& than) {
    for (const auto& h : wd().handles()) {
      if (h != than) return h;
    }
    return {};
  }

  std::unique_ptr<Desktop> desktop_;
};

TEST_F(DesktopWindow, MainWindowShowsTheAppWithItsTitle) {
  // Exactly one X window of the program's pid must carry the main title.
  EXPECT_TRUE(eventually([&] { return x_windows(desktop_->app().pid(), "Merova ERP").size() == 1; }));
  // The client-side router may already have moved on; the document itself
  // was loaded from the entry page.
  EXPECT_EQ(wd().execute("return performance.getEntriesByType('navigation')[0].name"), "merova://localhost/index.html");
}

TEST_F(DesktopWindow, ServesFilesWithContentTypesAndFallsBackToIndex) {
  // From inside the page, fetches the entry page, the root, the first script the page loads and a
  // client-side route. Failures are reported as {error} instead of leaving the async call pending.
  Json r = wd().execute_async(R"JS(
    const done = arguments[0];
    const get = async (path) => {
      const res = await fetch(path);
      return { status: res.status, type: res.headers.get('content-type'), body: await res.text() };
    };
    (async () => {
      const src = document.querySelector('script[src]').getAttribute('src');
      done({ src, index: await get('/index.html'), root: await get('/'), script: await get(src),
             route: await get('/settings/printer') });
    })().catch((e) => done({ error: String(e) }));
  )JS");
  ASSERT_FALSE(r.contains("error")) << r.dump();
  EXPECT_EQ(r["index"]["status"], 200);
  EXPECT_EQ(r["index"]["type"], "text/html");
  // The script path is read from the page, so the printed src shows which file was checked.
  EXPECT_EQ(r["script"]["type"], "text/javascript") << r["src"];
  EXPECT_FALSE(r["script"]["body"].get<std::string>().empty());
  // The root and an unknown route must both be answered with the entry page itself, with the same
  // type and the same body.
  for (const char* same : {"root", "route"}) {
    EXPECT_EQ(r[same]["type"], "text/html") << same;
    EXPECT_EQ(r[same]["body"], r["index"]["body"]) << same;
  }
}

TEST_F(DesktopWindow, PageCallsResolveAndRejectWithPlainText) {
  struct Case {
    const char* cmd;
    Json args;
    bool ok;
    Json expected;
  };
  // A null expected value means the command resolves with null. The third case shows that command
  // names match case-sensitively, and the fourth that a missing argument is reported with both the
  // argument and the command name.
  const Case cases[] = {
      {"open_preview_window", {{"path", "/print/bulk-preview"}}, true, nullptr},
      {"no_such_command", Json::object(), false, "Command no_such_command not found"},
      {"Open_preview_window", {{"path", "x"}}, false, "Command Open_preview_window not found"},
      {"open_preview_window", Json::object(), false,
       "invalid args `path` for command `open_preview_window`: command open_preview_window missing required key path"},
  };
  for (const auto& c : cases) {
    Json r = invoke(c.cmd, c.args);
    EXPECT_EQ(r["ok"], c.ok) << c.cmd << ": " << r.dump();
    if (c.ok) {
      EXPECT_EQ(r["value"], c.expected) << c.cmd;
    } else {
      EXPECT_EQ(r["type"], "string") << c.cmd;
      EXPECT_EQ(r["error"], c.expected) << c.cmd;
    }
  }
}

TEST_F(DesktopWindow, ForeignPagesGetNoBridgeAndNoAnswer) {
  // Sends a raw call the way the bridge does and waits briefly for any reply.
  const std::string raw_call = R"JS(
    const done = arguments[0];
    let answered = false;
    window.addEventListener('merova:reply', () => { answered = true; });
    window.dispatchEvent(new CustomEvent('merova:call', { detail: JSON.stringify(
      { id: 1, kind: 'invoke', cmd: 'open_preview_window', args: { path: '/foreign' } }) }));
    setTimeout(() => done({ answered, bridge: typeof window.__MEROVA__,
                            handlers: typeof (window.webkit && window.webkit.messageHandlers) }), 1500);
  )JS";
  // The foreign page links back to the app's scheme, and its title lets the test see when
  // navigation has finished.
  StaticPageServer server("<!doctype html><title>elsewhere</title><a href='merova://localhost/'>back</a>");
  const std::string main = wd().handle();
  wd().navigate("http://127.0.0.1:" + std::to_string(server.port()) + "/");
  ASSERT_TRUE(eventually([&] { return wd().execute("return document.title") == "elsewhere"; }));
  // On the foreign page there must be no reply, no bridge object, no message handlers and no new
  // window.
  Json foreign = wd().execute_async(raw_call);
  EXPECT_EQ(foreign["answered"], false) << foreign.dump();
  EXPECT_EQ(foreign["bridge"], "undefined");
  EXPECT_EQ(foreign["handlers"], "undefined");
  EXPECT_EQ(wd().handles().size(), 1u) << "a foreign page opened a window";

  // The same raw call from the app's own page is answered (and opens one).
  wd().navigate("merova://localhost/");
  ASSERT_TRUE(desktop_->wait_for_bridge());
  Json own = wd().execute_async(raw_call);
  EXPECT_EQ(own["answered"], true) << own.dump();
  // The answered call is open_preview_window, so a second window must appear.
  EXPECT_TRUE(eventually([&] { return wd().handles().size() == 2; }));
  wd().switch_to(main);
}

TEST_F(DesktopWindow, PreviewWindowOpensOnceAndIsNavigated) {
  const pid_t pid = desktop_->app().pid();
  const std::string main = wd().handle();
  ASSERT_EQ(invoke("open_preview_window", {{"path", "print/it's"}})["ok"], true);
  ASSERT_TRUE(eventually([&] { return wd().handles().size() == 2; }));
  const std::string preview = other_handle(main);
  // The preview window has its own title, with an em dash, and exactly one such window may exist
  // for the pid.
  EXPECT_TRUE(eventually([&] { return x_windows(pid, "Merova ERP \u2014 Preview").size() == 1; }));
  wd().switch_to(preview);
  EXPECT_TRUE(eventually([&] { return wd().url() == "merova://localhost/print/it's"; })) << wd().url();

  // A second call reuses the window: leading slashes go, quotes go, and a
  // backslash or double quote cannot end the script's string early.
  wd().switch_to(main);
  ASSERT_EQ(invoke("open_preview_window", {{"path", "//reports/o'brien\"x\\y"}})["ok"], true);
  wd().switch_to(preview);
  EXPECT_TRUE(eventually([&] { return wd().url().starts_with("merova://localhost/reports/obrien"); })) << wd().url();
  EXPECT_TRUE(wd().url().ends_with("x\\y")) << wd().url();
  // Still two handles and one preview X window, so the second call opened nothing new.
  EXPECT_EQ(wd().handles().size(), 2u);
  EXPECT_EQ(x_windows(pid, "Merova ERP \u2014 Preview").size(), 1u);
  // Navigation used location.replace: no history entry to go back to.
  EXPECT_EQ(wd().execute("return history.length"), 1);
}

TEST_F(DesktopWindow, LinkClicksReachTheDefaultHandlerOnlyWhenTheyShould) {
  // Each case clicks a fresh link; a late listener on the window stops any
  // navigation our opener did not claim.
  struct Case {
    const char* href;
    const char* target;
    Json modifiers;
    // When set, the link's own listener cancels the click before it bubbles any further.
    bool prevented_by_page;
  };
  // Ignored cases: file and javascript links, a plain same-window click, the middle button, Alt or
  // Meta held, and a click the page has already cancelled. None may navigate or show up in
  // opened().
  const Case ignored[] = {
      {"file:///etc/hostname", "_blank", Json::object(), false},
      {"file:///etc/hostname", "", {{"ctrlKey", true}}, false},
      {"https://127.0.0.1:9/alt", "", {{"ctrlKey", true}, {"altKey", true}}, false},
      {"https://127.0.0.1:9/meta", "_blank", {{"metaKey", true}}, false},
      {"https://127.0.0.1:9/plain", "", Json::object(), false},
      {"https://127.0.0.1:9/middle", "_blank", {{"button", 1}}, false},
      {"https://127.0.0.1:9/handled", "_blank", Json::object(), true},
      {"javascript:void(0)", "_blank", Json::object(), false},
  };
  // Handed-over cases: a Ctrl-click, a _blank http link, a Shift-click on mailto and a _blank tel
  // link, each expected in opened() in this order.
  const Case handed[] = {
      {"https://127.0.0.1:9/ctrl", "", {{"ctrlKey", true}}, false},
      {"http://127.0.0.1:9/blank", "_blank", Json::object(), false},
      {"mailto:shop@127.0.0.1", "", {{"shiftKey", true}}, false},
      {"tel:+911234567890", "_blank", Json::object(), false},
  };
  // The click is dispatched on a span inside the link, so the event target is not the anchor
  // itself. The late window listener records whether anything earlier cancelled the click and then
  // cancels it, which keeps every case on the same page.
  const std::string click = R"JS(
    const [href, target, modifiers, preventedByPage] = arguments;
    const before = location.href;
    const a = document.createElement('a');
    a.href = href;
    if (target) a.target = target;
    a.textContent = 'link';
    const span = document.createElement('span');
    a.appendChild(span);
    document.body.appendChild(a);
    if (preventedByPage) a.addEventListener('click', (e) => e.preventDefault());
    let claimed = null;
    const late = (e) => { claimed = e.defaultPrevented; e.preventDefault(); };
    window.addEventListener('click', late);
    span.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: 0, ...modifiers }));
    window.removeEventListener('click', late);
    a.remove();
    return { claimed, stayed: location.href === before };
  )JS";
  // The array order matches the destructuring at the top of the script.
  auto run = [&](const Case& c) {
    return wd().execute(click, Json::array({c.href, c.target, c.modifiers, c.prevented_by_page}));
  };
  for (const auto& c : ignored) {
    Json r = run(c);
    EXPECT_EQ(r["stayed"], true) << c.href;
  }
  for (const auto& c : handed) {
    Json r = run(c);
    EXPECT_EQ(r["claimed"], true) << c.href;
    EXPECT_EQ(r["stayed"], true) << c.href;
  }
  // Hand-overs arrive in click order, so the ignored ones would show first.
  ASSERT_TRUE(eventually([&] { return desktop_->opened().size() >= std::size(handed); }));
  std::vector<std::string> expected;
  for (const auto& c : handed) expected.push_back(c.href);
  EXPECT_EQ(desktop_->opened(), expected);
}

TEST_F(DesktopWindow, NativeDialogsAnswerThePage) {
  const pid_t pid = desktop_->app().pid();
  // This is the window set before any dialog, so a dialog box is found as a window of the pid that
  // is not in it.
  const auto before = x_windows(pid);
  auto new_box = [&] { return x_new_window(pid, before); };

  // alert returns at once; the box stays until dismissed.
  EXPECT_EQ(wd().execute("const r = window.alert('Saved'); return r === undefined ? 'returned' : 'other'"), "returned");
  std::string box = new_box();
  ASSERT_FALSE(box.empty()) << "no alert box";
  x_keys(box, "Return");
  // The next step starts only after the box is gone and the window set matches the snapshot again.
  ASSERT_TRUE(eventually([&] { return x_windows(pid) == before; }));

  struct Case {
    const char* key;
    bool answer;
  };
  // Here confirm returns a Promise; Return is expected to resolve it to true and Escape to false.
  for (const Case c : {Case{"Return", true}, Case{"Escape", false}}) {
    // __answer starts as the string 'pending', so the is_boolean check below waits for the
    // resolved value.
    EXPECT_EQ(wd().execute(R"JS(
      window.__answer = 'pending';
      const p = window.confirm('Proceed?');
      p.then((v) => { window.__answer = v; });
      return p instanceof Promise && !!p;
    )JS"),
              true);
    box = new_box();
    ASSERT_FALSE(box.empty()) << "no confirmation box";
    x_keys(box, c.key);
    Json answer;
    EXPECT_TRUE(eventually([&] {
      answer = wd().execute("return window.__answer");
      return answer.is_boolean();
    }));
    EXPECT_EQ(answer, c.answer) << c.key;
    ASSERT_TRUE(eventually([&] { return x_windows(pid) == before; }));
  }
}

// The fault cases through the real window: raw calls nested far too deep or
// holding a lone surrogate, and a burst of calls sent without waiting. Every
// call settles exactly once and the host keeps serving.
TEST_F(DesktopWindow, FaultyCallsSettleOnceAndTheHostKeepsServing) {
  // The three raw calls go straight to merova:call, with args text nested 20,000 and 200,000
  // levels deep and a string holding only the high half of a surrogate pair. The 800 bridge calls
  // cycle through four commands, 200 each, and map both outcomes to strings so Promise.all waits
  // for every one. finish polls every 100 ms, for up to 15 s, for the three raw replies, then
  // waits 500 ms more.
  const Json r = wd().execute_async(R"JS(
    const done = arguments[0];
    const replies = {};
    window.addEventListener('merova:reply', (e) => {
      let m;
      try { m = JSON.parse(e.detail); } catch { return; }
      if (typeof m.id !== 'number' || m.id < 1000000) return;
      const seen = replies[m.id];
      replies[m.id] = { count: seen ? seen.count + 1 : 1, ok: m.ok, error: m.error };
    });
    const raw = (id, cmd, argsText) => window.dispatchEvent(new CustomEvent('merova:call',
        { detail: '{"id":' + id + ',"kind":"invoke","cmd":"' + cmd + '","args":' + argsText + '}' }));
    raw(1000001, 'store_is_unlocked', '{"extra":' + '['.repeat(20000) + ']'.repeat(20000) + '}');
    raw(1000002, 'store_is_unlocked', '['.repeat(200000) + ']'.repeat(200000));
    raw(1000003, 'store_get', '{"tenantId":1,"resource":"\\ud83d","id":1}');
    const kinds = [['store_is_unlocked', {}], ['store_get', { tenantId: 1, resource: 'r', id: 1 }],
                   ['preview_pdf', { data: [256] }], ['sale_counts', { tenantId: 1 }]];
    const burst = [];
    for (let i = 0; i < 800; i++) {
      const [cmd, args] = kinds[i % 4];
      burst.push(window.__MEROVA__.invoke(cmd, args).then(() => 'ok', () => 'err'));
    }
    Promise.all(burst).then((settled) => {
      const started = Date.now();
      const finish = () => {
        if (Object.keys(replies).length < 3 && Date.now() - started < 15000) return setTimeout(finish, 100);
        // Late duplicates would show up in the counts.
        setTimeout(() => done({ settled: settled.length, replies }), 500);
      };
      finish();
    });
  )JS");
  // 800 means every call in the burst settled.
  EXPECT_EQ(r["settled"], 800) << r.dump();
  // Keys are strings because they come from the page's replies object; the surrogate call is
  // expected to get the locked-store error.
  const Json expected = {
      {"1000001", {{"count", 1}, {"ok", false}, {"error", "call is nested deeper than 64 levels"}}},
      {"1000002", {{"count", 1}, {"ok", false}, {"error", "call is nested deeper than 64 levels"}}},
      {"1000003", {{"count", 1}, {"ok", false}, {"error", "Local store is locked."}}},
  };
  // Member order is the page's; compare as unordered objects.
  EXPECT_EQ(nlohmann::json::parse(r["replies"].dump()), nlohmann::json::parse(expected.dump()))
      << r.dump().substr(0, 2000);
  // After the faults, the process must still run and must answer an ordinary call, which reports
  // the store as locked.
  EXPECT_TRUE(desktop_->app().running());
  EXPECT_EQ(invoke("store_is_unlocked", Json::object())["value"], false);
}

TEST_F(DesktopWindow, ExitsWithZeroWhenTheLastWindowCloses) {
  // Closing the only window must end the process with status 0 within 30 s.
  wd().close_window();
  EXPECT_EQ(desktop_->app().wait_exit(30s), 0);
}

TEST_F(DesktopWindow, PreviewWindowKeepsTheProcessAfterMainCloses) {
  const std::string main = wd().handle();
  ASSERT_EQ(invoke("open_preview_window", {{"path", "/print/bulk-preview"}})["ok"], true);
  ASSERT_TRUE(eventually([&] { return wd().handles().size() == 2; }));
  const std::string preview = other_handle(main);
  // Closes the current window, the main one; the preview window must keep the process alive.
  wd().close_window();
  ASSERT_TRUE(eventually([&] { return wd().handles().size() == 1; }));
  EXPECT_TRUE(eventually([&] { return x_windows(desktop_->app().pid(), "Merova ERP").empty(); }));
  EXPECT_TRUE(desktop_->app().running());
  wd().switch_to(preview);
  wd().close_window();
  // Closing the last window must end the process with status 0.
  EXPECT_EQ(desktop_->app().wait_exit(30s), 0);
}

TEST(DesktopStartup, WithoutADisplayItStopsWithTheFatalMessage) {
  // The redirections, in this order, send the program's stderr into the captured output and
  // discard its stdout. echo then appends the exit status, so a failure reads as the fatal message
  // followed by status=1.
  const std::string out =
      run_command("env -u DISPLAY -u WAYLAND_DISPLAY " MEROVA_DESKTOP_BIN " 2>&1 >/dev/null; echo \"status=$?\"");
  EXPECT_TRUE(out.starts_with("error while running Merova ERP: ")) << out;
  EXPECT_TRUE(out.ends_with("status=1\n")) << out;
}

TEST(DesktopStorage, WebStorageOutlivesTheProcess) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run under scripts/test-session.sh";
  // The root is fixed per process id and cleared first, so a leftover from an earlier run with the
  // same pid cannot supply the stored value.
  const auto root = std::filesystem::temp_directory_path() / ("merova-storage-" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  {
    // Given an explicit root, Desktop keeps the folder, so the second instance sees the first
    // one's data.
    Desktop first(root);
    ASSERT_TRUE(first.started()) << first.failure();
    first.driver().execute("localStorage.setItem('auth_token', 'kept')");
    // The program exits by closing its last window, with status 0, not through the destructor's
    // SIGTERM.
    first.driver().close_window();
    ASSERT_EQ(first.app().wait_exit(30s), 0);
  }
  // The webview folder must appear under root/data, which the harness sets as XDG_DATA_HOME.
  EXPECT_TRUE(std::filesystem::exists(root / "data" / "tech.vantrel.merova.desktop" / "webview"));
  {
    Desktop second(root);
    ASSERT_TRUE(second.started()) << second.failure();
    EXPECT_EQ(second.driver().execute("return localStorage.getItem('auth_token')"), "kept");
  }
  // Removed here because Desktop does not delete a root it was given.
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace merova::testing
