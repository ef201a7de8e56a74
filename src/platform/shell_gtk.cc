// Windows, the app's URL scheme and the UI loop of the GTK shell.
#include "lib/serve.h"
#include "platform/shell_gtk_internal.h"
#include "platform/shell_pages.h"
#include "platform/shell_scripts.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace merova {
namespace {

// A null path is served as the root "/".
std::string unescape_path(const char* raw) {
  if (raw == nullptr) return "/";
  char* decoded = g_uri_unescape_string(raw, nullptr);
  if (decoded == nullptr) return raw;  // malformed escapes: serve the path as sent
  std::string out(decoded);
  g_free(decoded);
  return out;
}

// Runs one task from post() on the UI thread. G_SOURCE_REMOVE makes the source one-shot, after
// which GLib hands the task to delete_posted.
gboolean run_posted(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  try {
    (*task)();
  } catch (...) {
    // A failing task must not unwind through the main loop.
  }
  return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

// Fails when there is no asset table, or when GTK cannot start, using GLib's message when it gives
// one. The program name must be set before gtk_init_with_args opens the display, and the class
// after it.
Result<std::unique_ptr<Shell>> make_gtk_shell(ShellOptions options) {
  if (options.assets == nullptr) return fail("no asset table to serve");
  if (!options.application_name.empty()) g_set_application_name(options.application_name.c_str());
  // The instance part of WM_CLASS, read when GDK opens the display.
  if (!options.application_id.empty()) g_set_prgname(options.application_id.c_str());
  GError* error = nullptr;
  // All argument pointers are null, so no command-line options are parsed.
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "cannot open display";
    g_clear_error(&error);
    return fail(text);
  }
  // The class part: gtk_init sets it to the capitalised program name.
  if (!options.application_id.empty()) gdk_set_program_class(options.application_id.c_str());
  return std::unique_ptr<Shell>(new GtkShell(std::move(options)));
}

Result<std::unique_ptr<Shell>> make_shell(ShellOptions options) { return make_gtk_shell(std::move(options)); }

// Flushes at once so the text is out even if the process stops right after.
void report_fatal(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

GtkShell::GtkShell(ShellOptions options) : options_(std::move(options)) {
  // Website data and cache live under <data_dir>/webview/data and <data_dir>/webview/cache.
  const std::filesystem::path base = options_.data_dir / "webview";
  const std::string data = (base / "data").string();
  const std::string cache = (base / "cache").string();
  GRef<WebKitWebsiteDataManager> manager(
      WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
                                               "base-cache-directory", cache.c_str(), nullptr)));
  context_ = GRef<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(manager.get()));
  // The app scheme is registered on the context before any web view exists, so every page load can
  // reach serve().
  register_scheme();

  settings_ = GRef<WebKitSettings>(webkit_settings_new());
  // The POS page plays confirmation beeps without a user gesture.
  webkit_settings_set_media_playback_requires_user_gesture(settings_.get(), FALSE);
  // Script in a page cannot open new windows on its own.
  webkit_settings_set_javascript_can_open_windows_automatically(settings_.get(), FALSE);

  if (options_.automation) enable_automation();
}

// Each gtk_widget_destroy fires the window's destroy handler, which calls forget() and erases that
// view from views_, so the loop shrinks by one each pass. forget's quit() does nothing once
// gtk_main has returned.
GtkShell::~GtkShell() {
  // Windows still open (quit before the last closed) go with their views.
  while (!views_.empty()) gtk_widget_destroy(views_.back()->window);
}

void GtkShell::register_scheme() {
  const std::string scheme(kAppScheme);
  // this is the user data, so serve() can find the shell and its asset table.
  webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), &GtkShell::serve, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  // A secure context: crypto.randomUUID, WebUSB and Web Serial need one.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void GtkShell::serve(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // The asset table answers the decoded path. Any failure becomes a not-found error carrying the
  // table's text.
  auto served = serve_request(*shell->options_.assets, unescape_path(webkit_uri_scheme_request_get_path(request)));
  if (!served) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  std::string& body = served->body;
  const gsize size = body.size();
  // g_bytes_new copies the body, so the stream does not depend on served, which ends with this
  // call.
  GBytes* bytes = g_bytes_new(body.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // Each local reference is dropped once the next object holds its own.
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
  // Without the header fetch() sees no content type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void GtkShell::prepare_call_channel(CallHandler handler) { call_handler_ = std::move(handler); }

void GtkShell::add_link_opener(ExternalOpener opener) {
  opener_ = std::move(opener);
  link_opener_ = true;
}

void GtkShell::add_native_dialogs() { native_dialogs_ = true; }

void GtkShell::set_menu(std::vector<Menu> menus, AboutInfo about, MenuHandler handler) {
  menus_ = std::move(menus);
  about_ = std::move(about);
  menu_handler_ = std::move(handler);
}

// Each view gets its own content manager, carrying the shell scripts and a reply-capable message
// handler named kWorld. The message signal gets the View as data, and forget() disconnects it
// before the View is freed.
WebKitWebView* GtkShell::new_web_view(View& view) {
  view.content = GRef<WebKitUserContentManager>(webkit_user_content_manager_new());
  install_scripts(view.content.get());
  const std::string signal = std::string("script-message-with-reply-received::") + shell_scripts::kWorld;
  g_signal_connect(view.content.get(), signal.c_str(), G_CALLBACK(&GtkShell::on_message_signal), &view);
  webkit_user_content_manager_register_script_message_handler_with_reply(view.content.get(), shell_scripts::kWorld,
                                                                         shell_scripts::kWorld);
  // Autoplay is also allowed per site, matching the settings that drop the user-gesture rule.
  GRef<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  // All views share the context and settings made in the constructor.
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                      view.content.get(), "settings", settings_.get(), "website-policies",
                                      policies.get(), "is-controlled-by-automation", options_.automation ? TRUE : FALSE,
                                      nullptr));
}

Status GtkShell::create_window(const WindowSpec& spec) {
  // Labels are unique keys: find(), focus_window and evaluate all look windows up by label.
  if (find(spec.label) != nullptr) return fail("a window labelled " + spec.label + " is already open");
  auto view = std::make_unique<View>();
  view->shell = this;
  view->label = spec.label;
  view->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(view->window);
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_default_size(window, spec.width, spec.height);
  // Hints are set only when a minimum is given. A zero in one dimension leaves that dimension
  // unconstrained.
  if (spec.min_width > 0 || spec.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = spec.min_width;
    hints.min_height = spec.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (spec.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  // A menu bar appears only when the spec asks for one and set_menu has supplied menus.
  if (spec.with_menu && !menus_.empty()) {
    auto bar = build_menu_bar(view->window);
    if (!bar) {
      // The destroy handler is not connected yet, so this frees the window without calling
      // forget(). The View goes with its unique_ptr on return.
      gtk_widget_destroy(view->window);
      return fail(bar.error());
    }
    gtk_box_pack_start(GTK_BOX(box), *bar, FALSE, FALSE, 0);
  }
  view->web_view = new_web_view(*view);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view->web_view), TRUE, TRUE, 0);

  // window.close() in the page closes the window.
  g_signal_connect_swapped(view->web_view, "close", G_CALLBACK(gtk_widget_destroy), view->window);
  // forget() frees the View, so nothing may use it after this handler.
  g_signal_connect(view->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* v = static_cast<View*>(data);
                     v->shell->forget(v);
                   }),
                   view.get());

  // Reports the label each time a load in this view finishes, including reloads and later
  // navigations.
  if (options_.page_loaded) {
    g_signal_connect(view->web_view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                       auto* v = static_cast<View*>(data);
                       if (event == WEBKIT_LOAD_FINISHED) v->shell->options_.page_loaded(v->label);
                     }),
                     view.get());
  }

  // e.g. spec.path "/index.html" loads kAppOrigin + "/index.html".
  const std::string uri = app_page_url(spec.path);
  webkit_web_view_load_uri(view->web_view, uri.c_str());
  gtk_widget_show_all(view->window);
  gtk_widget_grab_focus(GTK_WIDGET(view->web_view));
  // The View moves into views_ last. Its heap address, already handed to the signal handlers
  // above, does not change.
  views_.push_back(std::move(view));
  return ok_status();
}

void GtkShell::forget(View* view) {
  auto it = std::find_if(views_.begin(), views_.end(), [view](const auto& v) { return v.get() == view; });
  if (it == views_.end()) return;
  // Handlers on the content manager carry this View as data. Cutting them here means no page
  // message reaches a freed View.
  g_signal_handlers_disconnect_by_data(view->content.get(), view);
  views_.erase(it);
  // Closing the last window ends the main loop.
  if (views_.empty()) quit();
}

GtkShell::View* GtkShell::find(std::string_view label) const {
  for (const auto& v : views_) {
    if (v->label == label) return v.get();
  }
  return nullptr;
}

bool GtkShell::has_window(std::string_view label) const { return find(label) != nullptr; }

Status GtkShell::focus_window(std::string_view label) {
  View* v = find(label);
  if (v == nullptr) return fail("no window labelled " + std::string(label));
  gtk_window_present(GTK_WINDOW(v->window));
  return ok_status();
}

Status GtkShell::evaluate(std::string_view label, const std::string& script) {
  View* v = find(label);
  if (v == nullptr) return fail("no window labelled " + std::string(label));
  // Runs in the page's main world with no callback, so results and script errors are not reported.
  // Success only means the window exists.
  webkit_web_view_evaluate_javascript(v->web_view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return ok_status();
}

// Picks the parent for dialogs: the active window, otherwise the one labelled main, otherwise the
// oldest open one, or nullptr when none is open.
GtkWindow* GtkShell::focused_window() const {
  for (const auto& v : views_) {
    if (gtk_window_is_active(GTK_WINDOW(v->window))) return GTK_WINDOW(v->window);
  }
  if (View* main = find("main")) return GTK_WINDOW(main->window);
  return views_.empty() ? nullptr : GTK_WINDOW(views_.front()->window);
}

void GtkShell::emit(std::string_view event, const Json& payload) {
  const Json message{{"event", std::string(event)}, {"payload", payload}};
  // The message is turned into text and then into a JSON string literal, which the page parses
  // itself. For example, event "x" with payload 1 gives
  // window.__merovaEmit("{\"event\":\"x\",\"payload\":1}"). Invalid UTF-8 is replaced, not thrown
  // on.
  const std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string script = "window.__merovaEmit && window.__merovaEmit(" +
                             Json(text).dump(-1, ' ', false, Json::error_handler_t::replace) + ")";
  // views_ is touched only on the UI thread, so the evaluation is posted. It runs in the kWorld
  // script world of every open window.
  post([this, script] {
    for (const auto& v : views_) {
      webkit_web_view_evaluate_javascript(v->web_view, script.c_str(), static_cast<gssize>(script.size()),
                                          shell_scripts::kWorld, nullptr, nullptr, nullptr, nullptr);
    }
  });
}

void GtkShell::post(std::function<void()> task) {
  {
    std::lock_guard lock(loop_->mu);
    // Once run() has ended, a task is dropped without running and is destroyed when this call
    // returns.
    if (loop_->ended) return;
  }
  // The idle source owns the task until `delete_posted`.
  g_idle_add_full(G_PRIORITY_DEFAULT, &run_posted, std::make_unique<std::function<void()>>(std::move(task)).release(),
                  &delete_posted);
}

int GtkShell::run() {
  {
    std::lock_guard lock(loop_->mu);
    loop_->running = true;
  }
  // With no window open, the loop is not entered: run() returns at once and still marks the loop
  // ended.
  if (!views_.empty()) gtk_main();
  {
    std::lock_guard lock(loop_->mu);
    loop_->running = false;
    loop_->ended = true;
  }
  // Threads waiting for a dialog get "not accepted".
  loop_->cv.notify_all();
  return 0;
}

void GtkShell::quit() {
  // Stops only a running gtk_main. Otherwise, such as when the destructor's forget() calls it
  // after run() returned, it does nothing.
  if (gtk_main_level() > 0) gtk_main_quit();
}

void GtkShell::enable_automation() {
  // Lets an automation session drive this context. Each session reports the application name set
  // in make_gtk_shell.
  webkit_web_context_set_automation_allowed(context_.get(), TRUE);
  g_signal_connect(context_.get(), "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                     auto* shell = static_cast<GtkShell*>(self);
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     webkit_application_info_set_name(info, g_get_application_name());
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(
                         session, "create-web-view",
                         G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                           auto* s = static_cast<GtkShell*>(data);
                           // The session drives the main window first; further
                           // browsing contexts get windows of their own.
                           View* main = s->find("main");
                           // Only the first request gets the main window's view. Later ones, or
                           // all when no main window exists, open windows labelled automation-1,
                           // automation-2 and so on, loading index.html at 800 by 600.
                           if (main != nullptr && !s->automation_view_claimed_) {
                             s->automation_view_claimed_ = true;
                             return main->web_view;
                           }
                           const std::string label = "automation-" + std::to_string(++s->automation_windows_);
                           // If the window cannot be created, the session gets nullptr.
                           if (!s->create_window({label, label, "index.html", 800, 600, 0, 0, true, false}))
                             return nullptr;
                           return s->find(label)->web_view;
                         }),
                         shell);
                   }),
                   this);
}

}  // namespace merova
