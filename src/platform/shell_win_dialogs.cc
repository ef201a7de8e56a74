// Message, confirmation and About boxes of the WebView2 shell (MessageBoxW).
#include "platform/shell_win_internal.h"
#include "platform/text_win.h"

#include <optional>

namespace merova {
namespace {

// Maps the request's kind to a MessageBoxW icon flag. Info, and any value not listed, falls
// through to the information icon.
UINT icon_for(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning:
      return MB_ICONWARNING;
    case DialogKind::Error:
      return MB_ICONERROR;
    case DialogKind::Info:
      break;
  }
  return MB_ICONINFORMATION;
}

// With no owner, the fixed application name is the title. Otherwise the buffer is sized from
// GetWindowTextLengthW plus one for the terminator, then cut to the count GetWindowTextW reports,
// so a failed read gives an empty title.
std::wstring window_title(HWND window) {
  if (window == nullptr) return L"Merova ERP";
  std::wstring title(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  title.resize(static_cast<size_t>(GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
  return title;
}

// MessageBoxW has fixed buttons: a box with labels gets OK and Cancel, and
// the labels go into its text so the user still reads the choice.
std::wstring box_text(const DialogRequest& request) {
  std::string text = request.message;
  if (!request.accept_label.empty() || !request.reject_label.empty()) {
    const std::string accept = request.accept_label.empty() ? "OK" : request.accept_label;
    const std::string reject = request.reject_label.empty() ? "Cancel" : request.reject_label;
    text += "\n\nOK: " + accept + "\nCancel: " + reject;
  }
  return win::wide(text);
}

}  // namespace

int WinShell::message_box(HWND owner, const std::wstring& text, const std::wstring& title, UINT flags) const {
  return MessageBoxW(owner, text.c_str(), title.c_str(), flags);
}

// Blocks the caller until the user answers. On the UI thread the box is shown directly; from any
// other thread it is posted there and the caller waits on the loop's condition variable. If the
// loop has already ended, this returns false without showing anything.
bool WinShell::show(const DialogRequest& request) {
  // The copied shared pointer keeps the loop state alive for as long as this call waits on it.
  auto loop = loop_;
  {
    std::lock_guard lock(loop->mu);
    if (loop->ended) return false;
  }
  // A label on either side turns the box into OK/Cancel; box_text then writes out what each button
  // means.
  const bool pair = !request.accept_label.empty() || !request.reject_label.empty();
  const UINT flags = (pair ? MB_OKCANCEL : MB_OK) | icon_for(request.kind);
  // The request is copied into the lambda, so the posted task does not hold a reference to the
  // caller's request. The owner and the title are resolved only when the box is shown.
  auto present = [this, request, flags] {
    HWND owner = focused_window();
    const std::wstring title = request.title.empty() ? window_title(owner) : win::wide(request.title);
    return message_box(owner, box_text(request), title, flags) == IDOK;
  };
  // Not meant for the UI thread, but the box's own loop beats a deadlock.
  if (std::this_thread::get_id() == ui_thread_) return present();

  struct Wait {
    std::optional<bool> result;
  };
  auto wait = std::make_shared<Wait>();
  post([present, wait, loop] {
    const bool accepted = present();
    {
      std::lock_guard lock(loop->mu);
      // The result is set under the same mutex the waiter's predicate reads, so the waiter cannot
      // miss the notification.
      wait->result = accepted;
    }
    loop->cv.notify_all();
  });
  std::unique_lock lock(loop->mu);
  // The wait ends on an answer or on the loop ending. In the latter case the result stays empty,
  // and value_or turns it into a rejection.
  loop->cv.wait(lock, [&] { return wait->result.has_value() || loop->ended; });
  return wait->result.value_or(false);
}

// The page is not blocked: the box comes up once the message handler has
// returned.
void WinShell::show_page_alert(View& view, const std::string& text) {
  HWND owner = view.window;
  post([this, owner, text] {
    // The window may have closed before the posted task runs; then nothing is shown.
    if (find(owner) == nullptr) return;
    message_box(owner, win::wide(text), window_title(owner), MB_OK | MB_ICONINFORMATION);
  });
}

void WinShell::show_page_confirm(View& view, const std::string& text, std::function<void(bool)> done) {
  HWND owner = view.window;
  post([this, owner, text, done = std::move(done)] {
    // A closed window still answers the callback, with false, so the page's confirm gets a reply.
    if (find(owner) == nullptr) return done(false);
    done(message_box(owner, win::wide(text), window_title(owner), MB_OKCANCEL | MB_ICONQUESTION) == IDOK);
  });
}

void WinShell::show_about() {
  std::string text = "Version " + about_.version;
  if (!about_.comments.empty()) text += "\n\n" + about_.comments;
  if (!about_.author.empty()) text += "\n\n" + about_.author;
  if (!about_.copyright.empty()) text += "\n" + about_.copyright;
  if (!about_.website.empty()) text += "\n" + about_.website;
  const std::string name = options_.application_name.empty() ? "Merova ERP" : options_.application_name;
  message_box(focused_window(), win::wide(text), win::wide("About " + name), MB_OK | MB_ICONINFORMATION);
}

}  // namespace merova
