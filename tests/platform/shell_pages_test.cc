// The part of the window shells that needs no toolkit: app URLs and the
// routing of page messages to commands, dialogs and the link opener.
#include "platform/shell_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merova {
namespace {

// Only the merova scheme with exactly the host "localhost" yields a path; anything else gives "/".
// The query and fragment are dropped, valid percent escapes are decoded into bytes, and malformed
// escapes are kept literally.
TEST(AppUrls, RequestPathsAndPages) {
  struct Case {
    const char* url;
    const char* path;
  };
  const Case cases[] = {
      {"merova://localhost", "/"},
      {"merova://localhost/", "/"},
      {"merova://localhost/index.html", "/index.html"},
      {"merova://localhost/settings/printer?tab=2#top", "/settings/printer"},
      {"merova://localhost/a%20b/%E0%A4%B0.js", "/a b/\xE0\xA4\xB0.js"},
      {"merova://localhost/bad%zzescape%4", "/bad%zzescape%4"},
      {"merova://localhostile/x", "/"},
      {"https://example.com/index.html", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(app_request_path(c.url), c.path) << c.url;

  EXPECT_EQ(app_page_url("index.html"), "merova://localhost/index.html");
  // Leading slashes are collapsed into the single slash after the host.
  EXPECT_EQ(app_page_url("///print/bulk-preview"), "merova://localhost/print/bulk-preview");
  EXPECT_EQ(app_page_url(""), "merova://localhost/");
  EXPECT_TRUE(is_app_page_url("merova://localhost/index.html"));
  // A host that merely starts with "localhost" is not an app page.
  EXPECT_FALSE(is_app_page_url("merova://localhost.evil.test/index.html"));
  EXPECT_FALSE(is_app_page_url("https://localhost/index.html"));
}

// One routed message: the answers given (parsed) and what the side saw.
struct Routed {
  // Every answer sent back to the page, each parsed from its JSON text.
  std::vector<Json> answers;
  // Each handled call as "<name> <args as JSON>"; a declined call is not recorded.
  std::vector<std::string> calls;
  std::vector<std::string> alerts;
  std::vector<std::string> opened;
};

// Routes one message through a `PageSide` whose handlers record into `r`. "missing" is declined by
// returning false, and "fails" replies with an error. The confirm dialog answers `confirm_answer`
// at once, and `ui_thread` is set to the test's own thread.
Routed route(std::string text, bool own, bool confirm_answer = true) {
  Routed r;
  CallHandler calls = [&r](std::string_view name, Json args, Reply reply) {
    if (name == "missing") return false;
    r.calls.push_back(std::string(name) + " " + args.dump());
    reply(name == "fails" ? Outcome(fail("it failed")) : Outcome(Json{{"echo", args}}));
    return true;
  };
  ExternalOpener opener = [&r](const std::string& url) {
    r.opened.push_back(url);
    return ok_status();
  };
  PageSide side;
  side.own_page = own;
  side.calls = &calls;
  side.opener = &opener;
  side.alert = [&r](const std::string& t) { r.alerts.push_back(t); };
  side.confirm = [confirm_answer](const std::string&, std::function<void(bool)> done) { done(confirm_answer); };
  side.ui_thread = std::this_thread::get_id();
  route_page_message(text, side, [&r](const std::string& answer) { r.answers.push_back(Json::parse(answer)); });
  return r;
}

TEST(PageMessages, AnswersEachCallOnceByItsId) {
  struct Case {
    const char* name;
    std::string text;
    bool own;
    Json id;
    bool ok;
    Json value;         // when ok
    std::string error;  // when not
  };
  // 70 nested arrays, used to go beyond the reader's depth limit.
  const std::string deep = std::string(70, '[') + std::string(70, ']');
  // The id is echoed back, or is null when the message cannot be read or carries none. A foreign
  // page's call is answered as not found, and its alert is declined. A file link is refused with
  // an error, while a web link is opened and answered ok with a null value.
  const Case cases[] = {
      {"own command",
       R"({"kind":"invoke","cmd":"echo","args":{"a":1},"id":3})",
       true,
       3,
       true,
       {{"echo", {{"a", 1}}}},
       ""},
      {"no args", R"({"kind":"invoke","cmd":"echo","id":4})", true, 4, true, {{"echo", Json::object()}}, ""},
      {"command error", R"({"kind":"invoke","cmd":"fails","id":5})", true, 5, false, nullptr, "it failed"},
      {"declined command", R"({"kind":"invoke","cmd":"missing","id":6})", true, 6, false, nullptr,
       "Command missing not found"},
      {"foreign page", R"({"kind":"invoke","cmd":"echo","id":7})", false, 7, false, nullptr, "Command echo not found"},
      {"foreign alert", R"({"kind":"alert","text":"hi","id":-1})", false, -1, false, nullptr, "declined"},
      {"not json", "{nope", true, nullptr, false, nullptr, "malformed page message"},
      {"not an object", "[1,2]", true, nullptr, false, nullptr, "malformed page message"},
      {"unknown kind", R"({"kind":"format-disk","id":8})", true, 8, false, nullptr, "unknown page message"},
      {"link to a file", R"({"kind":"open","url":"file:///etc/passwd"})", true, nullptr, false, nullptr,
       "not handed to the default handler: file:///etc/passwd"},
      {"link to the web", R"({"kind":"open","url":"https://example.com/"})", true, nullptr, true, nullptr, ""},
      {"alert", R"({"kind":"alert","text":"Saved","id":-2})", true, -2, true, nullptr, ""},
      {"confirm", R"({"kind":"confirm","text":"Delete?","id":-3})", true, -3, true, true, ""},
  };
  for (const auto& c : cases) {
    const Routed r = route(c.text, c.own);
    // Every message, whatever the outcome, gets exactly one answer.
    ASSERT_EQ(r.answers.size(), 1u) << c.name;
    const Json& a = r.answers[0];
    EXPECT_EQ(a["id"], c.id) << c.name;
    EXPECT_EQ(a["ok"], c.ok) << c.name;
    if (c.ok)
      EXPECT_EQ(a["value"], c.value) << c.name;
    else
      EXPECT_EQ(a["error"], c.error) << c.name;
  }

  // A call nested deeper than the reader allows is refused, still by its id.
  const Routed deep_call = route(R"({"kind":"invoke","cmd":"echo","id":9,"args":{"x":)" + deep + "}}", true);
  ASSERT_EQ(deep_call.answers.size(), 1u);
  EXPECT_EQ(deep_call.answers[0]["id"], 9);
  EXPECT_EQ(deep_call.answers[0]["ok"], false);
  EXPECT_TRUE(deep_call.calls.empty());
}

TEST(PageMessages, ReachTheSideOnlyFromOwnPages) {
  const Routed own = route(R"({"kind":"alert","text":"Saved","id":-1})", true);
  EXPECT_EQ(own.alerts, std::vector<std::string>{"Saved"});
  // A link from a foreign page never reaches the opener.
  const Routed foreign = route(R"({"kind":"open","url":"https://example.com/"})", false);
  EXPECT_TRUE(foreign.opened.empty());
  const Routed opened = route(R"({"kind":"open","url":"mailto:shop@example.com"})", true);
  EXPECT_EQ(opened.opened, std::vector<std::string>{"mailto:shop@example.com"});
  // The user's "no" comes back as the value false.
  EXPECT_EQ(route(R"({"kind":"confirm","text":"Delete?","id":-4})", true, false).answers[0]["value"], false);
}

// `route_page_message` gets the caller's string and clears it once parsed, so the passphrase value
// must no longer appear in it. No call handler is set here.
TEST(PageMessages, TheMessageTextIsOverwrittenOnceRead) {
  std::string text = R"({"kind":"invoke","cmd":"echo","args":{"passphrase":"hunter2"},"id":1})";
  PageSide side;
  side.own_page = true;
  route_page_message(text, side, [](const std::string&) {});
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
}

}  // namespace
}  // namespace merova
