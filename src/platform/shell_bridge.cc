// The call channel of the GTK shell: scripts into every page, and the host
// side of page messages.
#include "lib/wipe.h"
#include "platform/shell_gtk_internal.h"
#include "platform/shell_pages.h"
#include "platform/shell_scripts.h"

#include <string.h>

#include <memory>
#include <thread>

namespace merova {
namespace {

constexpr const char* kOwnPages[] = {"merova://localhost/*", nullptr};

// One page message waiting for its answer. The WebKit objects are touched on
// the UI thread only.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, std::thread::id ui)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))), ui_(ui) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    // Left unanswered (the loop ended first): release only where that is safe.
    if (reply_ != nullptr && std::this_thread::get_id() == ui_) release();
  }

  void finish(const std::string& text) {
    if (reply_ == nullptr) return;
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
    release();
  }

 private:
  void release() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
    reply_ = nullptr;
    context_ = nullptr;
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::thread::id ui_;
};

// The message's text; overwritten at its source, which may hold a
// passphrase or a token.
std::string message_text(JSCValue* message) {
  if (!jsc_value_is_string(message)) return {};
  char* raw = jsc_value_to_string(message);
  std::string text = raw != nullptr ? raw : "";
  if (raw != nullptr) wipe_bytes(raw, text.size());
  g_free(raw);
  return text;
}

void add_script(WebKitUserContentManager* content, const char* source, const char* world) {
  WebKitUserScript* script =
      world == nullptr
          ? webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kOwnPages, nullptr)
          : webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, kOwnPages, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

bool is_own_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr && is_app_page_url(uri);
}

}  // namespace

void GtkShell::install_scripts(WebKitUserContentManager* content) const {
  add_script(content, shell_scripts::kRelay, shell_scripts::kWorld);
  add_script(content, shell_scripts::kBridge, nullptr);
  if (link_opener_) add_script(content, shell_scripts::kLinkOpener, shell_scripts::kWorld);
  if (native_dialogs_) add_script(content, shell_scripts::kDialogs, nullptr);
}

gboolean GtkShell::on_message_signal(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                     gpointer view) {
  auto* v = static_cast<View*>(view);
  v->shell->on_message(*v, message, reply);
  return TRUE;
}

void GtkShell::on_message(View& view, JSCValue* message, WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message), ui_thread_);
  std::string text = message_text(message);
  PageSide side;
  // Only top-level pages of the app's own origin reach the relay; this is
  // the second line behind that.
  side.own_page = is_own_page(view.web_view);
  side.calls = &call_handler_;
  if (link_opener_) side.opener = &opener_;
  if (native_dialogs_) {
    side.alert = [this, &view](const std::string& t) { show_page_alert(view, t); };
    side.confirm = [this, &view](const std::string& t, std::function<void(bool)> done) {
      show_page_confirm(view, t, std::move(done));
    };
  }
  side.ui_thread = ui_thread_;
  side.post = [this](std::function<void()> task) { post(std::move(task)); };
  route_page_message(text, side, [pending](const std::string& answer) { pending->finish(answer); });
}

}  // namespace merova
