/*
 * Maps between app-scheme URLs and asset paths, picks which links may go to the system handler,
 * and routes messages sent by pages. route_page_message parses one message and answers it with a
 * JSON envelope carrying the message id and an ok flag. Invoke calls go to the command table,
 * while alert, confirm and open go to the shell's hooks. Outcomes produced off the UI thread are
 * posted back to it before the answer goes out.
 */
#include "platform/shell_pages.h"

#include "lib/call_text.h"
#include "lib/dispatcher.h"
#include "lib/reply_text.h"
#include "lib/wipe.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace merova {
namespace {

std::string envelope(const Json& id, const Outcome& outcome) {
  return reply_text({{"id", id}, {"ok", outcome.ok()}}, {.ok = "value", .err = "error"}, outcome);
}

std::string text_member(const Json& message, const char* key) {
  auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool is_external_scheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon + 1));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme == "http:" || scheme == "https:" || scheme == "mailto:" || scheme == "tel:";
}

std::string app_page_url(std::string_view path) {
  // Leading slashes are dropped so exactly one slash follows the origin. "//a/b" and "a/b" give
  // the same URL, and an empty path gives the origin plus "/".
  path.remove_prefix(std::min(path.find_first_not_of('/'), path.size()));
  return std::string(kAppOrigin) + "/" + std::string(path);
}

// Other origins, and text after the origin not starting with "/", map to "/". Query and fragment
// are cut before %XX is decoded, so "/a%20b?x" gives "/a b". A "%" without two hex digits after it
// stays as is.
std::string app_request_path(std::string_view url) {
  if (!url.starts_with(kAppOrigin)) return "/";
  url.remove_prefix(kAppOrigin.size());
  url = url.substr(0, url.find_first_of("?#"));
  if (url.empty() || url.front() != '/') return "/";
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(url.size());
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size() && hex(url[i + 1]) >= 0 && hex(url[i + 2]) >= 0) {
      out += static_cast<char>(hex(url[i + 1]) * 16 + hex(url[i + 2]));
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out;
}

bool is_app_page_url(std::string_view url) { return url.starts_with(std::string(kAppOrigin) + "/"); }

void route_page_message(std::string& text, const PageSide& side, std::function<void(const std::string&)> answer_text) {
  // A refused call is only scanned for its id, never built: a deeply
  // nested one must not reach the reader.
  CallRead read = read_call(text);
  // The caller's buffer goes through wipe_bytes as soon as it has been read. Everything below uses
  // only the parsed call and id.
  wipe_bytes(text.data(), text.size());
  Json& msg = read.call;
  const Json id = read.id;
  // Every copy of answer shares this one callback.
  auto done = std::make_shared<std::function<void(const std::string&)>>(std::move(answer_text));
  auto answer = [done, id](const Outcome& outcome) { (*done)(envelope(id, outcome)); };
  if (!read.checked) return answer(fail(read.checked.error()));
  if (msg.is_discarded() || !msg.is_object()) return answer(fail("malformed page message"));

  const std::string kind = text_member(msg, "kind");
  if (kind == "invoke") {
    const std::string name = text_member(msg, "cmd");
    // Foreign pages, and shells without a call table, get the same not-found reply as an unknown
    // command.
    if (!side.own_page || side.calls == nullptr || !*side.calls) return answer(fail(Dispatcher::not_found(name)));
    // The handler takes the arguments over (and overwrites their texts when
    // the call is done).
    const auto args_member = msg.find("args");
    Json args = args_member == msg.end() ? Json::object() : std::move(*args_member);
    Reply on_reply = [ui = side.ui_thread, post = side.post, answer](Outcome outcome) {
      // Answers directly on the UI thread, or when there is no post hook. Otherwise the outcome is
      // carried to the UI thread first.
      if (std::this_thread::get_id() == ui || !post) return answer(outcome);
      post([answer, outcome = std::move(outcome)] { answer(outcome); });
    };
    if (!(*side.calls)(name, std::move(args), std::move(on_reply))) answer(fail(Dispatcher::not_found(name)));
    return;
  }
  // Every kind other than invoke is open only to the app's own pages.
  if (!side.own_page) return answer(fail("declined"));
  if (kind == "alert" && side.alert) {
    side.alert(text_member(msg, "text"));
    // Answered with null as soon as side.alert returns.
    return answer(Json(nullptr));
  }
  if (kind == "confirm" && side.confirm) {
    return side.confirm(text_member(msg, "text"), [answer](bool accepted) { answer(Json(accepted)); });
  }
  if (kind == "open" && side.opener != nullptr) {
    const std::string url = text_member(msg, "url");
    // Only http, https, mailto and tel links are handed out.
    if (!is_external_scheme(url)) return answer(fail("not handed to the default handler: " + url));
    auto opened = *side.opener ? (*side.opener)(url) : Status(fail("no default handler"));
    return answer(opened ? Outcome(Json(nullptr)) : Outcome(fail(opened.error())));
  }
  answer(fail("unknown page message"));
}

}  // namespace merova
