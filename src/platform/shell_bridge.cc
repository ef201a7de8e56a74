// The call channel of the GTK shell: scripts into every page, and the host
// side of page messages.
#include "lib/call_text.h"
#include "lib/reply_text.h"
#include "lib/wipe.h"
#include "platform/shell_gtk_internal.h"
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

std::string envelope(const Json& id, const Outcome& outcome) {
  return reply_text({{"id", id}, {"ok", outcome.ok()}}, {.ok = "value", .err = "error"}, outcome);
}

CallRead parse_message(JSCValue* message) {
  if (!jsc_value_is_string(message)) return {};
  char* raw = jsc_value_to_string(message);
  std::string text = raw != nullptr ? raw : "";
  // The text may hold a passphrase or a token.
  if (raw != nullptr) wipe_bytes(raw, text.size());
  g_free(raw);
  CallRead read = read_call(text);
  wipe_bytes(text.data(), text.size());
  return read;
}

std::string text_member(const Json& message, const char* key) {
  auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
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
  const std::string prefix = std::string(kAppOrigin) + "/";
  return uri != nullptr && std::string_view(uri).starts_with(prefix);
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
  const std::thread::id ui = std::this_thread::get_id();
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message), ui);
  CallRead parsed = parse_message(message);
  Json& msg = parsed.call;
  const Json id = parsed.id;
  auto answer = [pending, id](const Outcome& outcome) { pending->finish(envelope(id, outcome)); };
  if (!parsed.checked) return answer(fail(parsed.checked.error()));
  if (!msg.is_object()) return answer(fail("malformed page message"));

  // Only top-level pages of the app's own origin reach the relay; this is
  // the second line behind that.
  const bool own = is_own_page(view.web_view);
  const std::string kind = text_member(msg, "kind");
  if (kind == "invoke") {
    const std::string name = text_member(msg, "cmd");
    if (!own || !call_handler_) return answer(fail(Dispatcher::not_found(name)));
    // The handler takes the arguments over (and overwrites their texts when
    // the call is done).
    const auto args_member = msg.find("args");
    Json args = args_member == msg.end() ? Json::object() : std::move(*args_member);
    Reply on_reply = [this, ui, answer](Outcome outcome) {
      if (std::this_thread::get_id() == ui) return answer(outcome);
      post([answer, outcome = std::move(outcome)] { answer(outcome); });
    };
    if (!call_handler_(name, std::move(args), std::move(on_reply))) answer(fail(Dispatcher::not_found(name)));
    return;
  }
  if (!own) return answer(fail("declined"));
  if (kind == "alert" && native_dialogs_) {
    show_page_alert(view, text_member(msg, "text"));
    return answer(Json(nullptr));
  }
  if (kind == "confirm" && native_dialogs_) {
    return show_page_confirm(view, text_member(msg, "text"), [answer](bool accepted) { answer(Json(accepted)); });
  }
  if (kind == "open" && link_opener_) {
    const std::string url = text_member(msg, "url");
    if (!is_external_scheme(url)) return answer(fail("not handed to the default handler: " + url));
    auto opened = opener_ ? opener_(url) : Status(fail("no default handler"));
    return answer(opened ? Outcome(Json(nullptr)) : Outcome(fail(opened.error())));
  }
  answer(fail("unknown page message"));
}

}  // namespace merova
