// The platform-free half of every window shell: reading a page's message,
// deciding what it asks for, and writing the one answer per call id. The
// GTK and the WebView2 shells hand each page message to `route_page_message`
// with what their window offers; they only move texts between the page and
// this code.
//
// A page message is JSON text: {"kind": "invoke", "cmd", "args", "id"} for
// a command, {"kind": "alert" | "confirm", "text", "id"} for the native
// dialogs and {"kind": "open", "url"} for the external-link opener. Answers
// are {"id", "ok": true, "value"} or {"id", "ok": false, "error"}.
#pragma once

#include "lib/result.h"
#include "platform/shell.h"

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace merova {

// What the shell's window offers the message it received.
struct PageSide {
  // The message came from a top-level page of the app's origin. Any other
  // page gets "Command {name} not found" for calls and "declined" otherwise.
  bool own_page = false;
  const CallHandler* calls = nullptr;      // null or empty: no command answers
  const ExternalOpener* opener = nullptr;  // null: no link opener
  // Native dialogs; both empty: not offered. `confirm` calls its `done` once.
  std::function<void(const std::string& text)> alert;
  std::function<void(const std::string& text, std::function<void(bool)> done)> confirm;
  // The UI thread, and how to reach it from a command's worker thread.
  std::thread::id ui_thread;
  std::function<void(std::function<void()>)> post;
};

// Reads and carries out one page message. `answer` receives the reply text
// exactly once, on the UI thread (possibly before this returns). `text` is
// overwritten once read: it may hold a passphrase or a token.
void route_page_message(std::string& text, const PageSide& side, std::function<void(const std::string&)> answer);

// The app's page at `path` (leading "/" removed): "merova://localhost/<path>".
std::string app_page_url(std::string_view path);

// The request path of an app URL for the asset table: the part after the
// origin, without query and fragment, percent-escapes decoded (a malformed
// escape stays as sent). "/" for the origin alone and for any other URL.
std::string app_request_path(std::string_view url);

// Whether `url` is a page of the app's origin.
bool is_app_page_url(std::string_view url);

}  // namespace merova
